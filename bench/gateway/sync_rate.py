#!/usr/bin/env python3
"""The disk's floor for durable commits: 4 KiB written at the start of a file, then fdatasync, in a
loop for a fixed time, in the folder given (where the database lives). Prints the syncs per second.
    bench/gateway/sync_rate.py FOLDER [SECONDS]
"""
import os
import sys
import time


def main():
    folder = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    path = os.path.join(folder, "sync-rate.probe")
    block = b"\0" * 4096
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    try:
        os.write(fd, block)
        os.fsync(fd)  # the file's size and blocks settled first, so each loop syncs only its data
        syncs = 0
        start = time.monotonic()
        while time.monotonic() - start < seconds:
            os.pwrite(fd, block, 0)
            os.fdatasync(fd)
            syncs += 1
        elapsed = time.monotonic() - start
    finally:
        os.close(fd)
        os.unlink(path)
    print("%.0f" % (syncs / elapsed))


if __name__ == "__main__":
    main()
