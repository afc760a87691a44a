import io
import re
import zipfile

import pytest

import fenmark
from books import BOOKS, book_id


def nav_labels(archive):
    nav = archive.read("OEBPS/nav.xhtml").decode("utf-8")
    return re.findall(r'<a href="[^"]+">([^<]*)</a>', nav)


@pytest.mark.parametrize("book", BOOKS, ids=book_id)
def test_to_epub_from_a_path_and_from_bytes_lists_the_headings(tmp_path, book):
    path = tmp_path / "book.txt"
    path.write_bytes(book.data())
    out = tmp_path / "book.epub"
    assert fenmark.to_epub(path, out) is None
    with zipfile.ZipFile(out) as archive:
        assert archive.testzip() is None
        assert archive.namelist()[0] == "mimetype"
        assert archive.read("mimetype") == b"application/epub+zip"
        assert nav_labels(archive) == [h.text for h in fenmark.scan(path)]
    from_bytes = fenmark.to_epub(book.data(), name="book.txt")
    with zipfile.ZipFile(out) as a, zipfile.ZipFile(io.BytesIO(from_bytes)) as b:
        assert a.namelist() == b.namelist()
        assert a.read("OEBPS/nav.xhtml") == b.read("OEBPS/nav.xhtml")


def test_to_epub_errors_name_the_file(tmp_path):
    missing = tmp_path / "missing.txt"
    with pytest.raises(fenmark.Error) as error:
        fenmark.to_epub(missing, tmp_path / "x.epub")
    assert error.value.filename == str(missing)
    book = tmp_path / "book.txt"
    book.write_text("第一章 起\n", encoding="utf-8")
    target = tmp_path / "no" / "such" / "x.epub"
    with pytest.raises(fenmark.Error) as error:
        fenmark.to_epub(book, target)
    assert error.value.filename == str(target)
    assert error.value.code == -7
    with pytest.raises(ValueError):
        fenmark.to_epub(b"", rules="other")
