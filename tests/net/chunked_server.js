// A node HTTP server whose answers are chunked (no Content-Length), for the client tests.
const http = require("http");
const server = http.createServer((req, res) => {
  let body = "";
  req.on("data", (chunk) => (body += chunk));
  req.on("end", () => {
    res.setHeader("Content-Type", "text/plain");
    res.setHeader("Set-Cookie", ["a=1; Path=/", "b=2; HttpOnly"]);
    res.write(req.method + " " + req.url + " ");
    res.write("[" + body + "]");
    setTimeout(() => res.end(" end"), 20);
  });
});
server.keepAliveTimeout = 60000;
server.listen(0, "127.0.0.1", () => console.log(server.address().port));
