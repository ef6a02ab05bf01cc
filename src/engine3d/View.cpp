#include "engine3d/View.h"

Matrix ViewMatrix;
double ZoomFactor = -2.0;

void ResetViewState() {
  SetIdentity(ViewMatrix);
  ZoomFactor = -2.0;
}
