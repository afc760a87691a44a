import os
from concurrent.futures import ThreadPoolExecutor

import pytest

import fenmark
from books import BOMS, BOOKS, book_id


def fields(headings):
    return [(h.text, h.volume, h.part, h.level, h.offset, h.length, h.line) for h in headings]


@pytest.mark.parametrize("book", BOOKS, ids=book_id)
def test_file_and_bytes_give_the_headings_and_encoding(tmp_path, book):
    path = tmp_path / "book.txt"
    path.write_bytes(book.data())
    # The books' expected headings are the legacy rule's (a TAB in a title stays as a space).
    assert fields(fenmark.scan(path, rules="legacy")) == book.headings()
    assert fenmark.detect(str(path)) == book.encoding
    assert fenmark.scan(book.data()) == fenmark.scan(str(path))
    assert fenmark.detect(book.data()) == book.encoding


# The library reads 10240-byte blocks: put a heading at every position around the first block's end.
@pytest.mark.parametrize("encoding", ["utf-8", "gbk", "utf-16le"])
def test_heading_at_any_position_around_the_block_end(encoding):
    title = "第二百五十九章 第二百五十九个夜晚"
    prose = "　　山路很长，雨一直下着，他走了很久才看见远处的灯火。\n"
    unit = 2 if encoding.startswith("utf-16") else 1
    filler = (BOMS[encoding] if unit == 2 else b"") + (prose * 60).encode(encoding)
    wrong = []
    for position in range(10240 - 64, 10240 + 16, unit):
        padding = (position - len(filler)) // unit - 1
        data = filler + ("a" * padding + "\n" + title + "\n" + prose).encode(encoding)
        found = [(h.text, h.offset, h.length) for h in fenmark.scan(data)]
        if found != [(title, position, len(title.encode(encoding)))]:
            wrong.append((position, found))
    assert wrong == []


def test_concurrent_scans_from_threads_each_get_their_own_headings():
    data = [book.data() for book in BOOKS]
    with ThreadPoolExecutor(max_workers=len(data)) as pool:
        results = list(pool.map(fenmark.scan, data * 4))
    assert results == [fenmark.scan(d) for d in data] * 4


@pytest.mark.parametrize("wrap", [bytearray, memoryview, lambda b: memoryview(bytearray(b))],
                         ids=["bytearray", "memoryview", "writable-memoryview"])
def test_any_bytes_like_input(wrap):
    data = BOOKS[0].data()
    assert fenmark.scan(wrap(data)) == fenmark.scan(data)


def test_empty_input_has_no_headings(tmp_path):
    (tmp_path / "empty.txt").write_bytes(b"")
    assert fenmark.scan(b"") == []
    assert fenmark.scan(tmp_path / "empty.txt") == []


@pytest.mark.parametrize("name", [
    pytest.param("西游记 第一册.txt".encode(), id="chinese"),
    pytest.param(b"book-\xff.txt", id="not-utf-8", marks=pytest.mark.skipif(
        os.name != "posix", reason="POSIX names are bytes; these must reach open() unchanged")),
])
def test_file_names(tmp_path, name):
    path = tmp_path / os.fsdecode(name)
    path.write_bytes(BOOKS[0].data())
    assert fields(fenmark.scan(str(path), rules="legacy")) == BOOKS[0].headings()


@pytest.mark.parametrize("where", ["missing", "directory"])
def test_unopenable_book_raises_error_with_the_library_message(tmp_path, where):
    path = tmp_path / "book.txt"
    if where == "directory":
        path.mkdir()
    with pytest.raises(fenmark.Error) as caught:
        fenmark.scan(path)
    assert caught.value.code == -2  # FENMARK_E_OPEN
    assert str(caught.value) == fenmark._library.lib.fenmark_error_message(-2).decode()
    assert caught.value.filename == str(path)
    with pytest.raises(fenmark.Error):
        fenmark.detect(path)


@pytest.mark.parametrize("data", [
    "吾輩は猫である。名前はまだ無い。\r\n".encode("cp932") * 60,
    "Déjà l'été : à côté de la forêt, où naît la rivière.\n".encode("latin-1") * 10,
    b"\x89PNG\r\n\x1a\n" + bytes(range(1, 256)) * 8,
], ids=["shift-jis", "latin-1", "png"])
def test_a_book_in_an_encoding_the_library_does_not_read_raises_error(data):
    for call in (fenmark.scan, fenmark.detect):
        with pytest.raises(fenmark.Error) as caught:
            call(data)
        assert caught.value.code == -6  # FENMARK_E_ENCODING
        assert str(caught.value) == "not a text encoding this library reads"


def test_rules_by_name():
    assert fields(fenmark.scan(BOOKS[0].data(), rules="legacy")) == BOOKS[0].headings()
    # The extended rules are the default: a TAB ends a heading's text there.
    extended = fenmark.scan(BOOKS[0].data())
    assert extended == fenmark.scan(BOOKS[0].data(), rules="extended")
    assert "第二章" in [h.text for h in extended]
    with pytest.raises(ValueError, match="rules"):
        fenmark.scan(b"", rules="strict")


def test_an_exception_while_taking_a_heading_is_raised_not_dropped(monkeypatch):
    def broken(*_args):
        raise RuntimeError("broken heading")

    monkeypatch.setattr(fenmark._scan, "Heading", broken)
    with pytest.raises(RuntimeError, match="broken heading"):
        fenmark.scan(BOOKS[0].data())


def test_version_is_major_minor_patch():
    assert fenmark.version() == fenmark.__version__
    assert [part.isdigit() for part in fenmark.version().split(".")] == [True] * 3
