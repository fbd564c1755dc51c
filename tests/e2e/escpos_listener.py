#!/usr/bin/env python3
"""A network receipt printer on 127.0.0.1 for the end-to-end runs.

usage: escpos_listener.py MODE PORT_FILE CAPTURE_FILE
MODE: ready (answers a paper status request with "paper present" and keeps every byte),
paper-out (answers it with "paper out"), close-after-N (closes the connection after N bytes,
with bytes unread), silent (takes no connection at all: a connect waits until it gives up).
The port is written to PORT_FILE once listening; each connection's bytes are appended to
CAPTURE_FILE when it ends.
"""
import os
import socket
import sys
import time

STATUS_REQUEST = b"\x10\x04\x04"
ANSWERS = {"ready": b"\x12", "paper-out": b"\x72"}


def serve(mode, listener, capture):
    close_after = int(mode[len("close-after-"):]) if mode.startswith("close-after-") else None
    while True:
        connection, _ = listener.accept()
        received = bytearray()
        while True:
            chunk = connection.recv(min(4096, close_after - len(received)) if close_after else 65536)
            if not chunk:
                break
            received += chunk
            if STATUS_REQUEST in chunk and mode in ANSWERS:
                connection.sendall(ANSWERS[mode])
            if close_after and len(received) >= close_after:
                break
        connection.close()
        with open(capture, "ab") as out:
            out.write(received)


def main(mode, port_file, capture):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    # A queue of no length, filled by one connection of our own: the kernel drops the rest.
    listener.listen(0 if mode == "silent" else 8)
    if mode.startswith("close-after-"):
        # Small, so that a connection closed part-way leaves bytes unread.
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    port = listener.getsockname()[1]
    filler = None
    if mode == "silent":
        filler = socket.create_connection(("127.0.0.1", port))
    with open(port_file + ".part", "w") as out:
        out.write(f"{port}\n")
    os.rename(port_file + ".part", port_file)
    if filler:
        while True:
            time.sleep(60)
    serve(mode, listener, capture)


if __name__ == "__main__":
    main(*sys.argv[1:4])
