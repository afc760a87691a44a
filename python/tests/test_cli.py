import json
import os
import subprocess
import sys
from dataclasses import asdict

import pytest

import fenmark
from books import SIMPLIFIED, TRADITIONAL, Book


def run(*args):
    return subprocess.run([sys.executable, "-m", "fenmark", *map(str, args)], capture_output=True)


def test_lines_and_json_list_every_heading_as_the_tool_does(tmp_path):
    path = tmp_path / "book.txt"
    path.write_bytes(Book("big5", False, "\n", TRADITIONAL).data())  # printed in UTF-8 all the same
    headings = fenmark.scan(path, rules="legacy")

    text = run("--rules", "legacy", path)
    assert text.returncode == 0, text.stderr
    paths = [" / ".join(piece for piece in (h.volume, h.part, h.text) if piece) for h in headings]
    assert text.stdout.decode("utf-8").splitlines() == [
        f"{h.offset}\t{h.line}\t{h.level}\t{path}" for h, path in zip(headings, paths)]
    assert "\t第一卷 風起長安 / 第一部 夜行 / 第二章 夜雨" in text.stdout.decode("utf-8")

    listing = run("--json", "--rules", "legacy", path)
    assert listing.returncode == 0, listing.stderr
    assert json.loads(listing.stdout.decode("utf-8")) == [
        dict(asdict(h), encoding="big5") for h in headings]


def test_backslash_and_control_characters_are_escaped(tmp_path):
    path = tmp_path / "book.txt"
    lines = SIMPLIFIED + [("第四章 左\\右\x01", "chapter")]
    path.write_bytes(Book("utf-8", False, "\n", lines).data())
    last = run(path).stdout.decode("utf-8").splitlines()[-1]
    assert last.endswith("\t第二卷 云涌江南 / 第四章 左\\\\右\\u0001")
    assert json.loads(run("--json", path).stdout)[-1]["text"] == "第四章 左\\右\x01"


def test_book_without_headings_gives_an_empty_json_list(tmp_path):
    path = tmp_path / "plain.txt"
    path.write_bytes("只是一段话，没有章节。\n".encode())
    assert run("--json", path).stdout == b"[]\n"


def test_missing_book_fails_with_the_library_message(tmp_path):
    result = run(tmp_path / "missing.txt")
    assert result.returncode == 1
    assert result.stdout == b""
    message = fenmark._library.lib.fenmark_error_message(-2).decode()
    assert message in result.stderr.decode()


def test_bad_usage_exits_2():
    for args in [(), ("--rules", "strict", "book.txt"), ("-", "-")]:
        assert run(*args).returncode == 2, args


def test_several_books_standard_input_and_a_missing_one(tmp_path):
    first, second = tmp_path / "a.txt", tmp_path / "b.txt"
    first.write_bytes(Book("utf-8", False, "\n", SIMPLIFIED).data())
    second.write_bytes(Book("big5", False, "\n", TRADITIONAL).data())
    both = run(first, tmp_path / "missing.txt", second)
    assert both.returncode == 1  # the missing book, while the others are printed
    lines = both.stdout.decode("utf-8").splitlines()
    assert lines[0] == f"== {first} (utf-8)"
    assert f"== {second} (big5)" in lines
    assert len(lines) == 2 + len(fenmark.scan(first)) + len(fenmark.scan(second))
    assert "missing.txt" in both.stderr.decode()

    listing = run("--json", first, second)
    assert [(b["book"], b["encoding"], len(b["headings"])) for b in json.loads(listing.stdout)] == [
        (str(first), "utf-8", len(fenmark.scan(first))),
        (str(second), "big5", len(fenmark.scan(second)))]

    piped = subprocess.run([sys.executable, "-m", "fenmark", "-"], input=first.read_bytes(),
                           capture_output=True)
    assert piped.returncode == 0, piped.stderr
    assert piped.stdout == run(first).stdout


def test_version():
    result = run("--version")
    assert result.returncode == 0
    assert result.stdout.decode().strip() == f"fenmark {fenmark.version()}"


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="needs /dev/full")
def test_a_full_output_is_an_error_not_a_traceback(tmp_path):
    path = tmp_path / "book.txt"
    path.write_bytes(Book("utf-8", False, "\n", SIMPLIFIED).data())
    with open("/dev/full", "wb") as full:
        result = subprocess.run([sys.executable, "-m", "fenmark", str(path)], stdout=full,
                                stderr=subprocess.PIPE)
    assert result.returncode == 1
    assert b"Traceback" not in result.stderr
    assert b"cannot write" in result.stderr
