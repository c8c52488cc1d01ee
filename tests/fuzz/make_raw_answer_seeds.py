#!/usr/bin/env python3
"""Writes the raw-answer target's larger seeds into corpus/raw_answer/ (the files are committed).

Mutation alone grows an input only slowly, so these start the fuzzer where short seeds never
lead it: heads of many fields and one field past libcurl's limit on a header line, bodies in gzip
and deflate, bodies in many chunks, with extensions and trailers, and compressed bodies cut short.
The output is the same on every run (gzip without a time stamp), so a rerun changes no file.

    python3 tests/fuzz/make_raw_answer_seeds.py
"""
import gzip
import json
import pathlib
import zlib

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus" / "raw_answer"
CRLF = b"\r\n"


def answer(status, fields, body):
    head = [b"HTTP/1.1 " + status] + [name + b": " + value for name, value in fields]
    return CRLF.join(head) + CRLF + CRLF + body


def sized(status, fields, body):
    return answer(status, fields + [(b"Content-Length", str(len(body)).encode())], body)


def chunked(status, fields, body, sizes, trailers=()):
    """`body` in chunks of the given sizes, the last size repeated; extensions on every third."""
    pieces, at, i = [], 0, 0
    while at < len(body):
        size = sizes[min(i, len(sizes) - 1)]
        piece = body[at:at + size]
        extension = b";ext=%d" % i if i % 3 == 2 else b""
        pieces.append(b"%x" % len(piece) + extension + CRLF + piece + CRLF)
        at, i = at + size, i + 1
    end = b"0" + CRLF + b"".join(name + b": " + value + CRLF for name, value in trailers) + CRLF
    return answer(status, fields + [(b"Transfer-Encoding", b"chunked")], b"".join(pieces) + end)


def gzipped(data):
    return gzip.compress(data, compresslevel=9, mtime=0)


def json_body(items):
    rows = [{"id": i, "title": "clip %d \u00e9" % i, "tags": ["a", "b" * (i % 7)], "views": i * 997}
            for i in range(items)]
    return json.dumps({"items": rows, "next": None}).encode()


JSON = (b"Content-Type", b"application/json; charset=utf-8")
VIDEO = (b"Content-Type", b"video/mp4")
video = bytes((i * 131 + 7) % 251 for i in range(48 * 1024))
listing = json_body(120)
many_fields = [(b"X-Filler-%d" % i, b"v" * (i % 50)) for i in range(400)]

SEEDS = {
    "long-head-json": sized(b"200 OK", [JSON] + many_fields, json_body(3)),
    "header-line-past-limit": sized(b"200 OK", [JSON, (b"X-Long", b"x" * (101 * 1024))], b"{}"),
    "redirect-long-head": answer(b"302 Found", many_fields + [(b"Location", b"/elsewhere"),
                                                              (b"Content-Length", b"0")], b""),
    "json-gzip-large": sized(b"200 OK", [JSON, (b"Content-Encoding", b"gzip")], gzipped(listing)),
    "json-gzip-many-chunks": chunked(b"200 OK", [JSON, (b"Content-Encoding", b"gzip")], gzipped(listing),
                                     [1, 7, 300, 4096], [(b"X-Checksum", b"abc")]),
    "json-deflate-chunked": chunked(b"200 OK", [JSON, (b"Content-Encoding", b"deflate")],
                                    zlib.compress(listing, 9), [512]),
    "json-one-byte-chunks": chunked(b"200 OK", [JSON], json_body(4), [1]),
    "json-gzip-cut-short": sized(b"200 OK", [JSON, (b"Content-Encoding", b"gzip")], gzipped(listing)[:900]),
    "json-gzip-two-members": sized(b"200 OK", [JSON, (b"Content-Encoding", b"gzip")],
                                   gzipped(b'{"a":') + gzipped(b"1}")),
    "video-chunked": chunked(b"200 OK", [VIDEO, (b"Content-Disposition", b'attachment; filename="v.mp4"')],
                             video, [8192, 1000, 16384]),
    "video-gzip-chunked": chunked(b"200 OK", [VIDEO, (b"Content-Encoding", b"gzip")], gzipped(video),
                                  [4096, 3], [(b"Expires", b"0")]),
    "video-length-short": answer(b"200 OK", [VIDEO, (b"Content-Length", b"60000")], video),
    "error-gzip-chunked": chunked(b"503 Service Unavailable", [JSON, (b"Content-Encoding", b"gzip")],
                                  gzipped(b'{"detail":"' + b"busy " * 2000 + b'"}'), [100, 2000]),
}

if __name__ == "__main__":
    CORPUS.mkdir(parents=True, exist_ok=True)
    for name, data in SEEDS.items():
        (CORPUS / name).write_bytes(data)
