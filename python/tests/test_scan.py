import array
import errno
import mmap
import os
import pickle
import sys
from concurrent.futures import ProcessPoolExecutor, ThreadPoolExecutor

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


@pytest.mark.parametrize("wrap", [
    bytearray, memoryview, lambda b: memoryview(bytearray(b)), lambda b: array.array("B", b),
    lambda b: memoryview(b"xx" + b + b"xx")[2:-2], lambda b: memoryview(b"." + b)[1::1],
], ids=["bytearray", "memoryview", "writable-memoryview", "array", "slice", "strided-step-1"])
def test_any_bytes_like_input(wrap):
    data = BOOKS[0].data()
    assert fenmark.scan(wrap(data)) == fenmark.scan(data)


def test_empty_input_has_no_headings(tmp_path):
    (tmp_path / "empty.txt").write_bytes(b"")
    assert fenmark.scan(b"") == fenmark.scan(bytearray()) == fenmark.scan(memoryview(b"")) == []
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


def _not_permitted(monkeypatch, path):
    # Root reads every file: the refusal comes from a stat that says so.
    path.write_bytes(b"")
    real_stat = fenmark._errors.os.stat

    def stat(p, *args, **kwargs):
        if os.fspath(p) == str(path):
            raise PermissionError(errno.EACCES, "Permission denied", str(path))
        return real_stat(p, *args, **kwargs)

    monkeypatch.setattr(fenmark._errors.os, "stat", stat)
    os.chmod(path, 0)  # so that the library fails to open it too, unless run as root
    monkeypatch.setattr(fenmark._library.lib, "fenmark_scan_file_all", _fails_to_open)


def _fails_to_open(path, options, result):
    return -2


# What cannot be opened raises the OSError subclass open() would, naming the book; all are
# fenmark.Error with the library's code and message.
@pytest.mark.parametrize("where, kind, number", [
    ("missing", FileNotFoundError, errno.ENOENT),
    ("directory", IsADirectoryError, errno.EISDIR),
    ("under-a-file", NotADirectoryError, errno.ENOTDIR),
    ("fifo", OSError, errno.EINVAL),
    ("not-permitted", PermissionError, errno.EACCES),
])
def test_unopenable_book_raises_the_oserror_with_its_name(tmp_path, monkeypatch, where, kind,
                                                          number):
    path = tmp_path / "book.txt"
    if where == "directory":
        path.mkdir()
    elif where == "under-a-file":
        path.write_bytes(b"")
        path = path / "inner.txt"
    elif where == "fifo":
        os.mkfifo(path)
    elif where == "not-permitted":
        _not_permitted(monkeypatch, path)
    with pytest.raises(fenmark.Error) as caught:
        fenmark.scan(path)
    error = caught.value
    assert isinstance(error, kind) and isinstance(error, OSError)
    if kind is OSError:  # none of the narrower kinds
        assert not isinstance(error, (FileNotFoundError, PermissionError, IsADirectoryError))
    assert (error.code, error.errno, error.filename) == (-2, number, str(path))
    assert str(path) in str(error)
    assert fenmark._library.lib.fenmark_error_message(-2).decode() in str(error)
    with pytest.raises(kind):
        fenmark.detect(path)


def test_errors_survive_pickling_and_a_process_pool(tmp_path):
    missing = tmp_path / "missing.txt"
    for error in [fenmark._errors.error_for(-2, str(missing)), fenmark._errors.error_for(-3, b"x"),
                  fenmark._errors.error_for(-4, None), fenmark._errors.error_for(-1, "b.txt")]:
        copy = pickle.loads(pickle.dumps(error))
        assert type(copy) is type(error)
        assert (copy.code, copy.filename, str(copy)) == (error.code, error.filename, str(error))
    assert "b.txt" in str(fenmark._errors.error_for(-1, "b.txt"))
    with ProcessPoolExecutor(max_workers=1) as pool:
        with pytest.raises(FileNotFoundError) as caught:
            pool.submit(fenmark.scan, str(missing)).result()
    assert isinstance(caught.value, fenmark.Error)
    assert caught.value.filename == str(missing)


class _BytesPath:
    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return os.fsencode(self.path)


# bytes positional are the book's content; a path as bytes comes through os.PathLike or path=.
def test_a_path_in_any_form(tmp_path):
    path = tmp_path / "book.txt"
    path.write_bytes(BOOKS[0].data())
    want = fenmark.scan(str(path))
    assert want
    for given in [dict(source=path), dict(source=_BytesPath(path)), dict(path=str(path)),
                  dict(path=os.fsencode(path)), dict(path=_BytesPath(path))]:
        assert fenmark.scan(**given) == want, given
    assert fenmark.detect(path=os.fsencode(path)) == "utf-8"


@pytest.mark.parametrize("given", [
    dict(source="book\0.txt"), dict(path=b"book\0.txt"), dict(path="book\0.txt"),
], ids=["str", "bytes", "path-str"])
def test_a_nul_in_a_path_is_refused_as_open_refuses_it(tmp_path, given):
    (tmp_path / "book").write_bytes(BOOKS[0].data())  # what the cut name would open
    os.chdir(tmp_path)
    with pytest.raises(ValueError, match="null"):
        fenmark.scan(**given)


def test_source_or_path_not_both():
    with pytest.raises(TypeError):
        fenmark.scan()
    with pytest.raises(TypeError):
        fenmark.scan(b"", path="book.txt")
    with pytest.raises(TypeError):
        fenmark.scan(42)


@pytest.mark.parametrize("access", [mmap.ACCESS_READ, mmap.ACCESS_WRITE], ids=["read", "write"])
def test_an_mmap_is_content(tmp_path, access):
    path = tmp_path / "book.txt"
    path.write_bytes(BOOKS[0].data())
    with open(path, "r+b") as f, mmap.mmap(f.fileno(), 0, access=access) as mapped:
        assert fenmark.scan(mapped) == fenmark.scan(BOOKS[0].data())
        assert fenmark.detect(mapped) == "utf-8"


# The scan runs in C from start to end: no callback into Python, so no GIL taken per heading.
def test_no_python_runs_during_a_scan(tmp_path, monkeypatch):
    path = tmp_path / "book.txt"
    path.write_bytes(BOOKS[0].data())
    inside, seen = [False], []
    lib = fenmark._library.lib
    for name in ["fenmark_scan_file", "fenmark_scan_memory", "fenmark_scan_file_all",
                 "fenmark_scan_memory_all"]:
        if not hasattr(lib, name):
            continue

        def wrapped(*args, _real=getattr(lib, name)):
            inside[0] = True
            try:
                return _real(*args)
            finally:
                inside[0] = False

        monkeypatch.setattr(lib, name, wrapped)

    def profile(frame, event, _arg):
        if inside[0] and event == "call":
            seen.append(frame.f_code.co_name)

    sys.setprofile(profile)
    try:
        headings = fenmark.scan(BOOKS[0].data()) + fenmark.scan(path)
    finally:
        sys.setprofile(None)
    assert headings
    assert seen == []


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
    # The extended rules are the default: a TAB that a sentence follows ends a heading's text.
    extended = fenmark.scan(BOOKS[0].data())
    assert extended == fenmark.scan(BOOKS[0].data(), rules="extended")
    assert "第二章" in [h.text for h in extended]
    with pytest.raises(ValueError, match="rules"):
        fenmark.scan(b"", rules="strict")


def test_an_exception_while_taking_a_heading_is_raised_and_the_result_freed(monkeypatch):
    lib, freed = fenmark._library.lib, []
    real_free = lib.fenmark_result_free
    monkeypatch.setattr(lib, "fenmark_result_free", lambda r: (freed.append(r), real_free(r)))

    class Broken(fenmark._library.CHeading):
        @classmethod
        def from_address(cls, address):
            raise RuntimeError("broken heading")

    monkeypatch.setattr(fenmark._library, "CHeading", Broken)
    with pytest.raises(RuntimeError, match="broken heading"):
        fenmark.scan(BOOKS[0].data())
    assert len(freed) == 1


def test_version_is_major_minor_patch():
    assert fenmark.version() == fenmark.__version__
    assert [part.isdigit() for part in fenmark.version().split(".")] == [True] * 3


def test_sections_carry_their_chapter():
    # Numbered lines that begin again at 1 in each 第 chapter are its sections.
    body = "\n\n" + "　　日子如流水，一天又过去了。\n" * 6
    lines = ["第一章 起", "1.甲", "2.乙", "3.丙", "第二章 承", "1.丁", "2.戊", "第三章 转", "1.己"]
    data = "".join(line + body for line in lines).encode("utf-8")
    got = [(h.text, h.level, h.chapter) for h in fenmark.scan(data, rules="extended")]
    assert got[:3] == [("第一章 起", "chapter", ""), ("1.甲", "section", "第一章 起"),
                       ("2.乙", "section", "第一章 起")]
    assert got[-1] == ("1.己", "section", "第三章 转")
    assert all(h.level != "section" for h in fenmark.scan(data, rules="legacy"))
