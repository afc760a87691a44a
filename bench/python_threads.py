"""64 scans of one book from 1 thread and from 8: how the Python package's scans run in parallel.

usage: python bench/python_threads.py BOOK [SCANS] [THREADS]   (with the package installed)
Prints the wall time of each and the speed-up; the best of five runs of each is taken.
"""

import sys
import time
from concurrent.futures import ThreadPoolExecutor

import fenmark


def wall(threads: int, book: str, scans: int) -> float:
    best = float("inf")
    for _ in range(5):
        start = time.perf_counter()
        with ThreadPoolExecutor(max_workers=threads) as pool:
            counts = list(pool.map(lambda _: len(fenmark.scan(book)), range(scans)))
        best = min(best, time.perf_counter() - start)
        assert len(set(counts)) == 1
    return best


def main() -> None:
    book = sys.argv[1]
    scans = int(sys.argv[2]) if len(sys.argv) > 2 else 64
    threads = int(sys.argv[3]) if len(sys.argv) > 3 else 8
    one = wall(1, book, scans)
    many = wall(threads, book, scans)
    print(f"{scans} scans of {book}: 1 thread {one:.3f} s, {threads} threads {many:.3f} s, "
          f"speed-up {one / many:.2f}x")


if __name__ == "__main__":
    main()
