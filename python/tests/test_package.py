"""What the installed package tells type checkers and installers."""

import importlib.metadata
import importlib.util
import subprocess
import sys
import typing
from pathlib import Path

import pytest

import fenmark


def test_typed_with_literals():
    assert (Path(fenmark.__file__).parent / "py.typed").is_file()
    hints = typing.get_type_hints(fenmark.scan)
    assert typing.Literal["extended", "legacy"] in typing.get_args(hints["rules"])
    levels = typing.get_type_hints(fenmark.Heading)["level"]
    assert set(typing.get_args(levels)) == {"volume", "part", "chapter", "section"}
    assert set(typing.get_args(typing.get_type_hints(fenmark.detect)["return"])) == {
        "utf-8", "utf-16be", "utf-16le", "gbk", "big5"}


def test_metadata_license_and_version():
    meta = importlib.metadata.metadata("fenmark")
    assert meta["Version"] == fenmark.__version__ == fenmark.version()
    assert meta["License"] == "MIT"
    assert "License :: OSI Approved :: MIT License" in meta.get_all("Classifier")
    assert meta["Requires-Python"] and meta["Summary"]
    files = {str(f) for f in importlib.metadata.files("fenmark")}
    assert {"fenmark/LICENSE", "fenmark/py.typed"} <= files
    license_text = (Path(fenmark.__file__).parent / "LICENSE").read_text()
    assert license_text.startswith("MIT License")


# mypy reads the installed package's annotations (py.typed), and the Literals catch a misspelt
# rules name; without py.typed it would stop at the import.
@pytest.mark.skipif(importlib.util.find_spec("mypy") is None, reason="needs mypy (python3-mypy)")
def test_mypy_checks_callers_against_the_package(tmp_path):
    client = tmp_path / "client.py"
    client.write_text(
        "import fenmark\n"
        "headings = fenmark.scan('book.txt', rules='legacy')\n"
        "first: fenmark.Heading = headings[0]\n"
        "fenmark.scan('book.txt', rules='strict')\n")
    result = subprocess.run([sys.executable, "-m", "mypy", "--no-incremental", "--strict",
                             str(client)], capture_output=True, text=True, cwd=tmp_path)
    errors = [line for line in result.stdout.splitlines() if ": error:" in line]
    assert len(errors) == 1, result.stdout
    assert "client.py:4:" in errors[0] and "rules" in errors[0]
