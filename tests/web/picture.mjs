// What the smoke tests and the figures read from a picture of the canvas.
import {inflateSync} from "node:zlib";

// A PNG (8-bit RGB or RGBA, as Chromium writes them) as RGBA pixels.
export function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 4;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString("latin1", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  const line = Buffer.alloc(stride), previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const x = raw[y * (stride + 1) + 1 + i];
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let v = x;
      if (filter === 1) v = x + a;
      else if (filter === 2) v = x + b;
      else if (filter === 3) v = x + ((a + b) >> 1);
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
      line[i] = v & 255;
    }
    for (let x = 0; x < width; ++x) {
      out[(y * width + x) * 4] = line[x * channels];
      out[(y * width + x) * 4 + 1] = line[x * channels + 1];
      out[(y * width + x) * 4 + 2] = line[x * channels + 2];
      out[(y * width + x) * 4 + 3] = 255;
    }
    line.copy(previous);
  }
  return {width, height, px: out};
}

// The share of pixels in the rows [top, bottom) (fractions of the height)
// for which test(r, g, b) holds.
export function share(picture, test, top = 0, bottom = 1) {
  let hits = 0, all = 0;
  for (let y = Math.floor(top * picture.height); y < Math.floor(bottom * picture.height); y += 2)
    for (let x = 0; x < picture.width; x += 2) {
      const i = (y * picture.width + x) * 4;
      all++;
      if (test(picture.px[i], picture.px[i + 1], picture.px[i + 2])) hits++;
    }
  return all ? hits / all : 0;
}
export const isSetupBlue = (r, g, b) => b > 140 && r < 40 && g < 40;
export const isGrass = (r, g, b) => g > r + 25 && g > b + 25;
export const isSky = (r, g, b) => b > r + 20 && b > 120;
export const isAirplaneRed = (r, g, b) => r > 170 && g < 110 && b < 110;
export function differs(a, b) {
  let n = 0;
  for (let i = 0; i < a.px.length; i += 4)
    if (Math.abs(a.px[i] - b.px[i]) + Math.abs(a.px[i + 1] - b.px[i + 1]) + Math.abs(a.px[i + 2] - b.px[i + 2]) > 60) n++;
  return n;
}
