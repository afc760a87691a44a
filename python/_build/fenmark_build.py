"""The package's build backend (PEP 517, PEP 660): the standard library and CMake, nothing else.

No package index is needed, and no setuptools or wheel: the wheel is a zip file written here, with
libfenmark built by the project's CMake. Environment:

    FENMARK_LIBRARY     ship this prebuilt library instead of building one
    FENMARK_SOURCE_DIR  the project's sources (default: the folder around this package, or the
                        copy an sdist carries)
"""

import base64
import hashlib
import io
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import time
import tomllib
import zipfile
from pathlib import Path

HERE = Path(__file__).resolve().parent.parent  # the package's folder: pyproject.toml, fenmark/
LIBRARY = {"win32": "fenmark.dll", "darwin": "libfenmark.dylib"}.get(sys.platform, "libfenmark.so")
# What an sdist carries of the project to build the library: its CMake tree without the tests,
# the tool or the other packages.
NATIVE = "native"
NATIVE_PARTS = ["CMakeLists.txt", "LICENSE", "cmake", "include", "core", "api", "epub", "legacy",
                "platform", "tests/windows"]


def _source_dir() -> Path:
    given = os.environ.get("FENMARK_SOURCE_DIR")
    for root in ([Path(given)] if given else [HERE.parent, HERE / NATIVE]):
        if (root / "CMakeLists.txt").is_file() and (root / "include").is_dir():
            return root.resolve()
    sys.exit(f"fenmark: no project sources around {HERE}; set FENMARK_SOURCE_DIR to them or "
             "FENMARK_LIBRARY to a built library")


def _project() -> dict:
    with open(HERE / "pyproject.toml", "rb") as f:
        return tomllib.load(f)["project"]


def _version() -> str:
    text = (_source_dir() / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(fenmark\s+VERSION\s+([0-9.]+)", text).group(1)


def _metadata() -> str:
    project = _project()
    lines = ["Metadata-Version: 2.1", f"Name: {project['name']}", f"Version: {_version()}",
             f"Summary: {project['description']}",
             f"Requires-Python: {project['requires-python']}",
             f"License: {project['license']['text']}", "License-File: LICENSE"]
    lines += [f"Author: {a['name']}" for a in project.get("authors", [])]
    if project.get("keywords"):
        lines.append("Keywords: " + ",".join(project["keywords"]))
    lines += [f"Classifier: {c}" for c in project.get("classifiers", [])]
    lines += [f"Project-URL: {k}, {v}" for k, v in project.get("urls", {}).items()]
    lines.append("Description-Content-Type: text/markdown")
    readme = (HERE / project["readme"]).read_text(encoding="utf-8")
    return "\n".join(lines) + "\n\n" + readme


def _license() -> bytes:
    return (_source_dir() / "LICENSE").read_bytes()


def _build_library() -> Path:
    prebuilt = os.environ.get("FENMARK_LIBRARY")
    if prebuilt:
        return Path(prebuilt)
    build = HERE / "build" / "cmake"
    configure = ["cmake", "-S", str(_source_dir()), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                 "-DBUILD_SHARED_LIBS=ON", "-DFENMARK_TESTS=OFF", "-DFENMARK_TOOL=OFF",
                 "-DFENMARK_WERROR=OFF"]
    # A generator can only be chosen when the build folder is new.
    if shutil.which("ninja") and not (build / "CMakeCache.txt").exists():
        configure += ["-G", "Ninja"]
    subprocess.check_call(configure, stdout=sys.stderr)
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
    subprocess.check_call(["cmake", "--build", str(build), "--target", "fenmark", "--config",
                           "Release", "--parallel", jobs], stdout=sys.stderr)
    # Wherever the generator put it (the top, Release/ of a multi-config one, ...).
    found = sorted(build.rglob(LIBRARY), key=lambda p: len(p.parts))
    if not found:
        sys.exit(f"fenmark: the build made no {LIBRARY} under {build}")
    return found[0]


def _tag() -> str:
    # A native library, tied to a platform though not to a Python.
    platform = re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())
    return f"py3-none-{platform}"


class _Wheel:
    def __init__(self, directory: str):
        self.name = f"fenmark-{_version()}-{_tag()}.whl"
        self.path = Path(directory) / self.name
        self.zip = zipfile.ZipFile(self.path, "w", zipfile.ZIP_DEFLATED)
        self.records = []
        self.dist_info = f"fenmark-{_version()}.dist-info"

    def add(self, name: str, data: bytes, executable: bool = False):
        info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
        info.external_attr = (0o755 if executable else 0o644) << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        self.zip.writestr(info, data)
        digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
        self.records.append(f"{name},sha256={digest},{len(data)}")

    def close(self) -> str:
        self.add(f"{self.dist_info}/METADATA", _metadata().encode("utf-8"))
        self.add(f"{self.dist_info}/WHEEL", (
            "Wheel-Version: 1.0\nGenerator: fenmark_build\nRoot-Is-Purelib: false\n"
            f"Tag: {_tag()}\n").encode())
        self.add(f"{self.dist_info}/LICENSE", _license())
        record = f"{self.dist_info}/RECORD"
        self.zip.writestr(record, "\n".join(self.records + [f"{record},,"]) + "\n")
        self.zip.close()
        return self.name


def _package_files():
    for path in sorted((HERE / "fenmark").iterdir()):
        if path.suffix in (".py", ".typed"):
            yield path


def get_requires_for_build_wheel(config_settings=None):
    return []


get_requires_for_build_sdist = get_requires_for_build_editable = get_requires_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    library = _build_library()
    wheel = _Wheel(wheel_directory)
    for path in _package_files():
        wheel.add(f"fenmark/{path.name}", path.read_bytes())
    wheel.add(f"fenmark/{LIBRARY}", library.read_bytes(), executable=True)
    wheel.add("fenmark/LICENSE", _license())
    return wheel.close()


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    # The sources stay where they are; the library is built beside them, where the package looks.
    shutil.copyfile(_build_library(), HERE / "fenmark" / LIBRARY)
    wheel = _Wheel(wheel_directory)
    wheel.add("fenmark_editable.pth", f"{HERE}\n".encode())
    return wheel.close()


def build_sdist(sdist_directory, config_settings=None):
    base = f"fenmark-{_version()}"
    name = f"{base}.tar.gz"
    source = _source_dir()
    members = [(HERE / "pyproject.toml", "pyproject.toml"), (HERE / "README.md", "README.md"),
               (source / "LICENSE", "LICENSE")]
    members += [(p, f"fenmark/{p.name}") for p in _package_files()]
    for folder in ("_build", "tests"):
        members += [(p, f"{folder}/{p.name}") for p in sorted((HERE / folder).glob("*.py"))]
    for part in NATIVE_PARTS:
        top = source / part
        files = [top] if top.is_file() else sorted(p for p in top.rglob("*") if p.is_file())
        members += [(p, f"{NATIVE}/{p.relative_to(source).as_posix()}") for p in files
                    if "__pycache__" not in p.parts and not p.name.startswith(".")]
    with tarfile.open(Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for path, arcname in members:
            tar.add(path, f"{base}/{arcname}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode("utf-8")
        info.size, info.mtime, info.mode = len(data), int(time.time()), 0o644
        tar.addfile(info, io.BytesIO(data))
    return name
