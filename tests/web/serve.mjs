// A static server for the site, on 127.0.0.1 only: node serve.mjs FOLDER PORT
// Files below FOLDER only, with the types a browser needs (application/wasm).
import {createServer} from "node:http";
import {readFile} from "node:fs/promises";
import {extname, join, normalize, resolve, sep} from "node:path";

const root = resolve(process.argv[2] || ".");
const port = Number(process.argv[3] || 8036);
const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".css": "text/css", ".wasm": "application/wasm", ".data": "application/octet-stream", ".png": "image/png",
};

export function serve(folder = root, onPort = port) {
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://host").pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (path.endsWith("/")) path += "index.html";
    const file = normalize(join(folder, path));
    if (file !== folder && !file.startsWith(folder + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {"Content-Type": types[extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache"});
      response.end(body);
    } catch {
      response.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
    }
  });
  return new Promise((done) => server.listen(onPort, "127.0.0.1", () => done(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) await serve();
