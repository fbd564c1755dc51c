#!/usr/bin/env python3
"""A network receipt printer on 127.0.0.1 for the end-to-end runs.

usage: escpos_listener.py MODE PORT_FILE CAPTURE_FILE
MODE is one of
  ready             answers a paper status request with "paper present" and keeps every byte
  paper-out         answers it with "paper out"
  close-after-N     closes the connection after N bytes, with bytes unread
  silent            takes no connection at all: a connect waits until it gives up
  endless           answers a status request with bytes without end
  close-on-request  closes the connection once it has read a status request, unanswered
  reset-after-N     resets the connection (RST) once it has read N bytes
  garbage           answers a status request as a web server would ("HTTP/1.1 400 Bad
                    Request" and a page), then closes
  slow-large-R      answers "paper present", then reads R bytes a second (in steps every
                    100 ms) with a large receive buffer (256 KB: a good part of a long receipt)
  slow-small-R      the same with a small receive buffer (4 KB: a few rows)
The port is written to PORT_FILE once listening; each connection's bytes are appended to
CAPTURE_FILE when it ends.
"""
import os
import socket
import struct
import sys
import time

STATUS_REQUEST = b"\x10\x04\x04"
PAPER_PRESENT = b"\x12"
ANSWERS = {"ready": PAPER_PRESENT, "paper-out": b"\x72"}
# Bytes without end that each look like a status byte, so that only their number gives them away.
ENDLESS_CHUNK = PAPER_PRESENT * 65536
BODY = (b"<html>\r\n<head><title>400 Bad Request</title></head>\r\n<body>\r\n"
        b"<center><h1>400 Bad Request</h1></center>\r\n</body>\r\n</html>\r\n")
BAD_REQUEST = (b"HTTP/1.1 400 Bad Request\r\nServer: nginx\r\nContent-Type: text/html\r\n"
               b"Content-Length: %d\r\nConnection: close\r\n\r\n" % len(BODY)) + BODY
LARGE_BUFFER = 256 * 1024
SMALL_BUFFER = 4096
DRAIN_SECONDS = 0.1


def counted(mode, prefix):
    return int(mode[len(prefix):]) if mode.startswith(prefix) else None


def read_request(connection, received):
    """Reads until the status request has come or the peer closes; whether it came."""
    while STATUS_REQUEST not in received:
        chunk = connection.recv(len(STATUS_REQUEST))
        if not chunk:
            return False
        received += chunk
    return True


def drain_slowly(connection, received, rate):
    step = max(1, rate * DRAIN_SECONDS)
    while True:
        started = time.monotonic()
        chunk = connection.recv(int(step), socket.MSG_WAITALL)
        if not chunk:
            return
        received += chunk
        time.sleep(max(0.0, DRAIN_SECONDS - (time.monotonic() - started)))


def send_without_end(connection):
    try:
        while True:
            connection.sendall(ENDLESS_CHUNK)
    except OSError:
        pass


def serve_one(mode, connection, received):
    limit = counted(mode, "close-after-") or counted(mode, "reset-after-")
    rate = counted(mode, "slow-large-") or counted(mode, "slow-small-")
    if rate:
        if read_request(connection, received):
            connection.sendall(PAPER_PRESENT)
            drain_slowly(connection, received, rate)
        return
    if mode in ("endless", "close-on-request", "garbage"):
        if read_request(connection, received):
            if mode == "endless":
                send_without_end(connection)
            elif mode == "garbage":
                connection.sendall(BAD_REQUEST)
        return
    while True:
        chunk = connection.recv(min(4096, limit - len(received)) if limit else 65536)
        if not chunk:
            return
        received += chunk
        if STATUS_REQUEST in chunk and mode in ANSWERS:
            connection.sendall(ANSWERS[mode])
        if limit and len(received) >= limit:
            if mode.startswith("reset-after-"):
                # Closed with no time to linger: a reset, whatever is unread.
                connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return


def serve(mode, listener, capture):
    while True:
        connection, _ = listener.accept()
        received = bytearray()
        try:
            serve_one(mode, connection, received)
        except OSError:
            pass
        connection.close()
        with open(capture, "ab") as out:
            out.write(received)


def receive_buffer(mode):
    if mode.startswith("slow-large-"):
        return LARGE_BUFFER
    if mode.startswith(("close-after-", "reset-after-", "slow-small-")):
        # Small, so that a connection closed part-way leaves bytes unread and what the kernel
        # acknowledges stays near what was read.
        return SMALL_BUFFER
    return None


def main(mode, port_file, capture):
    listener = socket.socket()
    # Before listening, so that the connections' window scale fits it.
    if receive_buffer(mode):
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer(mode))
    listener.bind(("127.0.0.1", 0))
    # A queue of no length, filled by one connection of our own: the kernel drops the rest.
    listener.listen(0 if mode == "silent" else 8)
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
