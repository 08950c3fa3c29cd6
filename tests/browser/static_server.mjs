// A loopback server of the files below one folder, for pages that must also work over HTTP.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

const contentTypes = { ".html": "text/html; charset=utf-8", ".css": "text/css", ".png": "image/png", ".js": "text/javascript", ".wav": "audio/wav" };

// Serves root's files ("/" is its index.html); anything else, or outside root, is a 404. `headers`
// go with every file (a port of its own is another origin; these may allow it to be read).
// Resolves to { base: "http://127.0.0.1:PORT", server }.
export function serveFolder(root, { headers = {} } = {}) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    const file = path.join(root, path.normalize(name === "/" ? "/index.html" : name));
    if (!file.startsWith(root + path.sep) || !fs.statSync(file, { throwIfNoEntry: false })?.isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { ...headers, "content-type": contentTypes[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ base: `http://127.0.0.1:${server.address().port}`, server }));
  });
}
