#!/usr/bin/env python3
"""A loopback HTTP proxy that loses the answer to a submission once.

Every request goes on to the service. A POST whose body holds a submission
("AppClientDataPostRequest") and has not been seen before is answered by the service in full and
then the client's connection is closed without a byte of that answer: the submission is committed,
the client never hears so. Anything else, a repeat of that body included, is passed through.

Usage: lost_answer_proxy.py HOST:PORT
Prints "listening PORT" once it accepts connections and "lost N" for every answer it drops.
"""
import socket
import sys
import threading

MARK = b"AppClientDataPostRequest"
seen = set()
lock = threading.Lock()


def read_message(sock, buffered):
    """One HTTP message (head and body) from sock; (message, rest) or (None, b"") at the end."""
    data = buffered
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return None, b""
        data += chunk
    head_end = data.index(b"\r\n\r\n") + 4
    head = data[:head_end]
    fields = {}
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        fields[name.strip().lower()] = value.strip()
    body = data[head_end:]
    if fields.get(b"transfer-encoding", b"").lower() == b"chunked":
        while not body.endswith(b"0\r\n\r\n"):
            chunk = sock.recv(65536)
            if not chunk:
                return None, b""
            body += chunk
        return head + body, b""
    length = int(fields.get(b"content-length", b"0"))
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            return None, b""
        body += chunk
    return head + body[:length], body[length:]


def serve(client, target):
    upstream = socket.create_connection(target, timeout=30)
    rest_c = rest_u = b""
    try:
        while True:
            request, rest_c = read_message(client, rest_c)
            if request is None:
                return
            upstream.sendall(request)
            answer, rest_u = read_message(upstream, rest_u)
            if answer is None:
                return
            body = request.partition(b"\r\n\r\n")[2]
            if MARK in body:
                with lock:
                    lose = body not in seen
                    seen.add(body)
                if lose:
                    print(f"lost {len(seen)}", flush=True)
                    return
            client.sendall(answer)
    except OSError:
        return
    finally:
        client.close()
        upstream.close()


def main():
    host, _, port = sys.argv[1].rpartition(":")
    target = (host, int(port))
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(f"listening {listener.getsockname()[1]}", flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve, args=(client, target), daemon=True).start()


if __name__ == "__main__":
    main()
