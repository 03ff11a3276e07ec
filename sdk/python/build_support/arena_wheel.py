"""A build backend for the kit made of the standard library alone.

pip asks a backend for a wheel; the usual one needs packages that a machine without network
access may lack. This one zips the package `arena` with the metadata a wheel must carry, which is
all a pure-Python package needs. It reads its name and version from pyproject.toml.
"""

import base64
import hashlib
import io
import os
import re
import tarfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = "arena"
TAG = "py3-none-any"


def _project():
    text = open(os.path.join(ROOT, "pyproject.toml"), encoding="utf-8").read()
    section = text.split("[project]", 1)[1]
    fields = dict(re.findall(r'^(\w[\w-]*)\s*=\s*"([^"]*)"', section, re.MULTILINE))
    return fields["name"], fields["version"], fields.get("description", "")


def _names():
    name, version, _ = _project()
    return name.replace("-", "_"), version


def _metadata():
    name, version, description = _project()
    return (f"Metadata-Version: 2.1\nName: {name}\nVersion: {version}\n"
            f"Summary: {description}\nRequires-Python: >=3.8\n")


def _record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}\n"


def _package_files():
    base = os.path.join(ROOT, PACKAGE)
    for folder, _, files in sorted(os.walk(base)):
        for file in sorted(files):
            if file.endswith(".py"):
                full = os.path.join(folder, file)
                yield os.path.relpath(full, ROOT).replace(os.sep, "/"), full


def _write_wheel(wheel_directory, contents):
    """contents: (archive path, bytes) pairs; the dist-info files are added here."""
    name, version = _names()
    info = f"{name}-{version}.dist-info"
    contents = list(contents) + [
        (f"{info}/METADATA", _metadata().encode()),
        (f"{info}/WHEEL",
         f"Wheel-Version: 1.0\nGenerator: arena_wheel\nRoot-Is-Purelib: true\nTag: {TAG}\n"
         .encode()),
    ]
    record = "".join(_record_line(path, data) for path, data in contents)
    record += f"{info}/RECORD,,\n"
    file_name = f"{name}-{version}-{TAG}.whl"
    with zipfile.ZipFile(os.path.join(wheel_directory, file_name), "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        for path, data in contents:
            wheel.writestr(path, data)
        wheel.writestr(f"{info}/RECORD", record)
    return file_name


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def get_requires_for_build_editable(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    files = [(path, open(full, "rb").read()) for path, full in _package_files()]
    return _write_wheel(wheel_directory, files)


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    name, _ = _names()
    return _write_wheel(wheel_directory, [(f"{name}.pth", (ROOT + "\n").encode())])


def build_sdist(sdist_directory, config_settings=None):
    name, version = _names()
    base = f"{name}-{version}"
    file_name = f"{base}.tar.gz"
    with tarfile.open(os.path.join(sdist_directory, file_name), "w:gz") as sdist:
        for path in ("pyproject.toml", "README.md", "build_support/arena_wheel.py"):
            sdist.add(os.path.join(ROOT, path), f"{base}/{path}")
        for path, full in _package_files():
            sdist.add(full, f"{base}/{path}")
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode()
        info.size = len(data)

        sdist.addfile(info, io.BytesIO(data))
    return file_name
