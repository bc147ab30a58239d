"""A time-stamping service (RFC 3161) for the packaging test, answering with openssl ts.

    tsa_server.py FOLDER   (FOLDER holds tsa.cnf, tsa.key, tsa.pem and serial)
Listens on a free local port, writes it to FOLDER/port, and answers every POST.
"""
import http.server
import os
import subprocess
import sys
import tempfile

folder = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        with tempfile.TemporaryDirectory() as scratch:
            with open(os.path.join(scratch, "q"), "wb") as f:
                f.write(query)
            done = subprocess.run(
                ["openssl", "ts", "-reply", "-config", "tsa.cnf", "-queryfile", os.path.join(scratch, "q"),
                 "-inkey", "tsa.key", "-signer", "tsa.pem", "-out", os.path.join(scratch, "r")],
                cwd=folder, capture_output=True)
            reply = open(os.path.join(scratch, "r"), "rb").read() if done.returncode == 0 else b""
        self.send_response(200 if reply else 500)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(os.path.join(folder, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
