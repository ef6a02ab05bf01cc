#!/usr/bin/env python3
"""Writes the airplane models TRAINER.POL, ACRO.POL, GLIDER.POL, PARKFLY.POL
and SPORT.POL.

Model axes: +z towards the nose, +y up, +x towards the left wing tip; 250
units to the metre; the origin at the centre of gravity. Each part is a
closed convex solid; its faces are written with their corners clockwise as
seen from outside (the draw step skips faces that wind the other way).

    python3 tools/artgen/models.py assets/models
"""
import math
import sys

# Palette entries (see the ramps of the art generator).
GREYS = [1, 2, 3, 4, 5, 7, 8, 9, 10, 11]
REDS = [13, 14, 17, 18, 19]
YELLOWS = [21, 23, 24, 25, 26]
BLUES = [27, 28, 29, 30]
CANOPY = [32, 33, 34]

# (top, side, front/back, bottom) shades of each scheme.
WHITE = (GREYS[9], GREYS[8], GREYS[7], GREYS[5])
RED = (REDS[4], REDS[3], REDS[2], REDS[1])
YELLOW = (YELLOWS[4], YELLOWS[3], YELLOWS[2], YELLOWS[0])
BLUE = (BLUES[3], BLUES[2], BLUES[1], BLUES[0])
GLASS = (CANOPY[2], CANOPY[1], CANOPY[1], CANOPY[0])
METAL = (GREYS[5], GREYS[4], GREYS[3], GREYS[2])
TYRE = (GREYS[2], GREYS[1], GREYS[1], GREYS[0])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


class Model:
    def __init__(self):
        self.vertices = []
        self.faces = []  # (corner indices, colour)

    def solid(self, points, faces, scheme):
        """A convex solid: faces list corner numbers of points in any order
        around the face; they are put in clockwise order seen from outside."""
        base = len(self.vertices)
        pts = [tuple(int(round(c)) for c in p) for p in points]
        self.vertices.extend(pts)
        centre = tuple(sum(p[k] for p in pts) / len(pts) for k in range(3))
        for face in faces:
            corners = [pts[i] for i in face]
            normal = (0.0, 0.0, 0.0)
            for i in range(len(corners)):  # Newell's normal of the order given
                a, b = corners[i], corners[(i + 1) % len(corners)]
                normal = (normal[0] + (a[1] - b[1]) * (a[2] + b[2]),
                          normal[1] + (a[2] - b[2]) * (a[0] + b[0]),
                          normal[2] + (a[0] - b[0]) * (a[1] + b[1]))
            fc = tuple(sum(c[k] for c in corners) / len(corners) for k in range(3))
            outward = dot(normal, sub(fc, centre)) > 0
            order = list(face)
            if outward:  # counter-clockwise from outside: turn it round
                order.reverse()
                normal = (-normal[0], -normal[1], -normal[2])
            # normal now points inwards; shade by the outward direction
            length = math.sqrt(dot(normal, normal)) or 1.0
            n = (-normal[0] / length, -normal[1] / length, -normal[2] / length)
            if n[1] > 0.6:
                colour = scheme[0]
            elif n[1] < -0.6:
                colour = scheme[3]
            elif abs(n[0]) >= abs(n[2]):
                colour = scheme[1]
            else:
                colour = scheme[2]
            self.faces.append(([base + i for i in order], colour))

    def hexahedron(self, corners, scheme):
        """Eight corners: 0-3 the back face, 4-7 the front face, both in the
        same turning order."""
        faces = [[0, 1, 2, 3], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]]
        self.solid(corners, faces, scheme)

    def box(self, x0, x1, y0, y1, z0, z1, scheme):
        self.hexahedron([(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0),
                         (x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], scheme)

    def frustum(self, zb, xb, yb0, yb1, zf, xf, yf0, yf1, scheme):
        """A box tapering from the back section (z = zb, half width xb, y from
        yb0 to yb1) to the front section."""
        self.hexahedron([(-xb, yb0, zb), (xb, yb0, zb), (xb, yb1, zb), (-xb, yb1, zb),
                         (-xf, yf0, zf), (xf, yf0, zf), (xf, yf1, zf), (-xf, yf1, zf)], scheme)

    def extrude_x(self, profile, x0, x1, scheme):
        """A convex (z, y) outline of up to 8 corners made into a slab from
        x0 to x1."""
        n = len(profile)
        pts = [(x0, y, z) for z, y in profile] + [(x1, y, z) for z, y in profile]
        faces = [list(range(n)), list(range(n, 2 * n))]
        for i in range(n):
            j = (i + 1) % n
            faces.append([i, j, n + j, n + i])
        self.solid(pts, faces, scheme)

    def wheel(self, x, y, z, radius, width, scheme):
        profile = [(z + radius * math.cos(math.radians(22.5 + 45 * k)),
                    y + radius * math.sin(math.radians(22.5 + 45 * k))) for k in range(8)]
        self.extrude_x(profile, x - width / 2, x + width / 2, scheme)

    def leg(self, top, bottom, thickness, scheme):
        """A strut from top to bottom (x, y, z), a sheared box."""
        t = thickness / 2
        tx, ty, tz = top
        bx, by, bz = bottom
        self.hexahedron([(bx - t, by, bz - t), (bx + t, by, bz - t), (tx + t, ty, tz - t), (tx - t, ty, tz - t),
                         (bx - t, by, bz + t), (bx + t, by, bz + t), (tx + t, ty, tz + t), (tx - t, ty, tz + t)],
                        scheme)

    def write(self, path, position):
        with open(path, "w", newline="\n") as f:
            f.write("%d\n" % len(self.vertices))
            for v in self.vertices:
                f.write("%d,%d,%d\n" % v)
            f.write("%d\n" % len(self.faces))
            for corners, colour in self.faces:
                f.write("%d,%d\n" % (len(corners), colour))
                f.write(",".join(str(i) for i in corners) + "\n")
            f.write("%d,%d,%d\n" % position)
            f.write("1.0,1.0,1.0\n")


def trainer():
    """High-wing trainer, 1.4 m span, tricycle undercarriage."""
    m = Model()
    m.frustum(-205, 5, -2, 12, 115, 18, -20, 22, WHITE)      # fuselage
    m.frustum(115, 18, -20, 22, 150, 12, -13, 13, RED)        # cowling
    m.box(-4, 4, -4, 4, 150, 158, METAL)                      # spinner
    m.extrude_x([(60, 22), (100, 22), (62, 33)], -14, 14, GLASS)  # windscreen
    m.box(-175, 175, 24, 32, -12, 48, RED)                    # wing
    m.box(-8, 8, 18, 25, -8, 44, WHITE)                       # wing seat
    m.box(-62, 62, 4, 9, -212, -168, RED)                     # tailplane
    m.extrude_x([(-160, 9), (-212, 9), (-216, 64), (-194, 64)], -3, 3, RED)  # fin
    for side in (-1, 1):
        m.leg((side * 12, -18, -22), (side * 42, -50, -25), 5, METAL)
        m.wheel(side * 46, -50, -25, 13, 9, TYRE)
    m.leg((0, -14, 124), (0, -50, 128), 5, METAL)
    m.wheel(0, -51, 128, 12, 8, TYRE)
    return m


def acro():
    """Low-wing aerobatic, 1.2 m span, tail dragger."""
    m = Model()
    m.frustum(-175, 5, 0, 14, 100, 17, -16, 22, YELLOW)      # fuselage
    m.frustum(100, 17, -16, 22, 130, 12, -10, 14, BLUE)       # cowling
    m.box(-4, 4, -3, 5, 130, 138, METAL)                      # spinner
    m.extrude_x([(10, 22), (70, 22), (40, 38), (20, 38)], -11, 11, GLASS)  # canopy
    m.box(-150, 150, -16, -8, -20, 55, BLUE)                  # wing
    m.box(-55, 55, 6, 10, -182, -145, BLUE)                   # tailplane
    m.extrude_x([(-140, 12), (-182, 12), (-186, 58), (-166, 58)], -3, 3, YELLOW)  # fin
    for side in (-1, 1):
        m.leg((side * 20, -16, 55), (side * 38, -50, 62), 5, METAL)
        m.wheel(side * 42, -50, 62, 12, 8, TYRE)
    m.leg((0, 0, -165), (0, -20, -178), 4, METAL)             # tail wheel leg
    m.wheel(0, -20, -178, 6, 4, TYRE)
    return m


def glider():
    """Electric thermal glider, 2.0 m span, a slender shoulder wing, a main
    wheel under the fuselage and a tail skid."""
    m = Model()
    m.frustum(-250, 4, 0, 10, 60, 14, -14, 16, WHITE)        # tail boom and fuselage
    m.frustum(60, 14, -14, 16, 120, 8, -8, 8, WHITE)          # nose
    m.box(-3, 3, -3, 3, 120, 126, METAL)                      # spinner of the folding propeller
    m.extrude_x([(10, 16), (60, 16), (40, 26), (20, 26)], -10, 10, GLASS)  # canopy
    m.box(-200, 200, 16, 22, -30, 15, YELLOW)                 # wing
    m.box(-250, -200, 15, 22, -30, 15, RED)                   # wing tips, beside it
    m.box(200, 250, 15, 22, -30, 15, RED)
    m.box(-45, 45, 62, 66, -262, -232, RED)                   # tailplane on the fin
    m.extrude_x([(-222, 10), (-262, 10), (-266, 66), (-244, 66)], -2, 2, YELLOW)  # fin
    m.wheel(0, -22, 22, 9, 6, TYRE)                           # main wheel
    m.box(-2, 2, -30, 0, -246, -238, TYRE)                    # tail skid, as low as the wheel
    return m


def parkfly():
    """Slow park flyer, 1.0 m span, a deep high wing, tricycle undercarriage."""
    m = Model()
    m.frustum(-150, 4, -2, 10, 80, 12, -14, 16, RED)         # fuselage
    m.frustum(80, 12, -14, 16, 100, 9, -9, 9, WHITE)          # nose
    m.box(-3, 3, -3, 3, 100, 106, METAL)                      # spinner
    m.box(-125, 125, 18, 25, -25, 25, WHITE)                  # wing
    m.box(-6, 6, 14, 19, -20, 20, RED)                        # wing seat
    m.box(-45, 45, 4, 8, -158, -122, WHITE)                   # tailplane
    m.extrude_x([(-115, 8), (-158, 8), (-160, 50), (-140, 50)], -2, 2, RED)  # fin
    for side in (-1, 1):
        m.leg((side * 8, -12, -14), (side * 30, -38, -16), 4, METAL)
        m.wheel(side * 33, -38, -16, 10, 7, TYRE)
    m.leg((0, -10, 84), (0, -38, 88), 4, METAL)
    m.wheel(0, -39, 88, 9, 6, TYRE)
    return m


def sport():
    """Sport low-wing, 1.3 m span, tricycle undercarriage."""
    m = Model()
    m.frustum(-190, 5, 0, 12, 110, 16, -16, 20, BLUE)        # fuselage
    m.frustum(110, 16, -16, 20, 140, 11, -10, 12, WHITE)      # cowling
    m.box(-4, 4, -3, 5, 140, 148, METAL)                      # spinner
    m.extrude_x([(20, 20), (75, 20), (50, 33), (30, 33)], -11, 11, GLASS)  # canopy
    m.box(-120, 120, -16, -8, -25, 40, WHITE)                 # wing
    m.box(-162, -120, -16, -8, -25, 40, BLUE)                 # wing tips, beside it
    m.box(120, 162, -16, -8, -25, 40, BLUE)
    m.box(-58, 58, 5, 9, -198, -160, WHITE)                   # tailplane
    m.extrude_x([(-150, 12), (-198, 12), (-202, 60), (-180, 60)], -3, 3, BLUE)  # fin
    for side in (-1, 1):
        m.leg((side * 30, -16, -12), (side * 44, -50, -16), 5, METAL)
        m.wheel(side * 48, -50, -16, 12, 8, TYRE)
    m.leg((0, -14, 112), (0, -50, 116), 5, METAL)
    m.wheel(0, -51, 116, 11, 7, TYRE)
    return m


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    t = trainer()
    t.write(out + "/TRAINER.POL", (0, 62, 1250))
    a = acro()
    a.write(out + "/ACRO.POL", (0, 62, 1250))
    glider().write(out + "/GLIDER.POL", (0, 62, 1250))
    parkfly().write(out + "/PARKFLY.POL", (0, 62, 1250))
    sport().write(out + "/SPORT.POL", (0, 62, 1250))
