"""Installs the vornelfocus Python package (pure Python; it loads the
library through ctypes). Its version is the library's, read from the
header of the source tree this folder belongs to.

    pip install --no-build-isolation ./python
"""
import os
import re

from setuptools import setup

HERE = os.path.dirname(os.path.abspath(__file__))


def library_version():
    header = os.path.join(HERE, "..", "include", "vornelfocus.h")
    with open(header, encoding="ascii") as f:
        text = f.read()
    parts = [
        re.search(r"#define VORNELFOCUS_VERSION_%s (\d+)" % part, text).group(1)
        for part in ("MAJOR", "MINOR", "PATCH")
    ]
    return ".".join(parts)


setup(
    name="vornelfocus",
    version=library_version(),
    description="Autofocus and focus measures for an image-acquisition host",
    long_description=open(os.path.join(HERE, "README.md"), encoding="utf-8").read(),
    long_description_content_type="text/markdown",
    license="MIT",
    packages=["vornelfocus"],
    # The module's type hints are for type checkers too.
    package_data={"vornelfocus": ["py.typed"]},
    python_requires=">=3.8",
    install_requires=["numpy"],
)
