"""64 scans of one book from 1 thread and from 8: how the Python package's scans run in parallel.

usage: python bench/python_threads.py BOOK [SCANS] [THREADS] [ROUNDS]   (package installed)
Each round times the scans on one thread, then on THREADS threads, right after each other; the
median of the rounds' ratios is printed with the fastest times, as the machine's drift affects
a ratio of neighbouring runs least.
"""

import statistics
import sys
import time
from concurrent.futures import ThreadPoolExecutor

import fenmark


def wall(pool: ThreadPoolExecutor, book: str, scans: int) -> float:
    start = time.perf_counter()
    counts = set(pool.map(lambda _: len(fenmark.scan(book)), range(scans)))
    elapsed = time.perf_counter() - start
    assert len(counts) == 1
    return elapsed


def main() -> None:
    book = sys.argv[1]
    scans, threads, rounds = (int(a) for a in (sys.argv[2:] + ["64", "8", "9"][len(sys.argv) - 2:]))
    ones, manys = [], []
    with ThreadPoolExecutor(max_workers=1) as one, ThreadPoolExecutor(max_workers=threads) as many:
        wall(many, book, scans)  # threads started, the book in the page cache
        for _ in range(rounds):
            ones.append(wall(one, book, scans))
            manys.append(wall(many, book, scans))
    ratio = statistics.median(a / b for a, b in zip(ones, manys))
    print(f"{scans} scans of {book}: 1 thread {min(ones):.3f} s, {threads} threads "
          f"{min(manys):.3f} s (fastest of {rounds}); median speed-up {ratio:.2f}x")


if __name__ == "__main__":
    main()
