"""What the installed package tells type checkers and installers."""

import importlib.metadata
import typing
from pathlib import Path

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
