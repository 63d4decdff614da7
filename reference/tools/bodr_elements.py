#!/usr/bin/env python3
"""Reads Debian's bodr element list (/usr/share/bodr/elements.xml) and prints
element facts for numbers 1 to 118 as CSV: number, symbol, English name, mass,
discovery year, discoverers, family. Used once to derive and cross-check the
shipped element tables; the shipped tables do not need bodr at build time."""
import csv
import sys
import xml.etree.ElementTree as ET

NS = {"c": "http://www.xml-cml.org/schema"}


def read(path="/usr/share/bodr/elements.xml"):
    facts = {}
    for atom in ET.parse(path).getroot().findall("c:atom", NS):
        row = {}
        for node in atom:
            ref = node.get("dictRef", "")
            key = ref.split(":")[-1]
            row[key] = node.get("value") if node.get("value") is not None else (node.text or "").strip()
        try:
            number = int(row.get("atomicNumber", "0"))
        except ValueError:
            continue
        if 1 <= number <= 118:
            facts[number] = row
    return facts


if __name__ == "__main__":
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(["elenum", "symbol", "name", "mass", "year", "discoverers", "family", "nameOrigin"])
    for n, row in sorted(read().items()):
        out.writerow([n, row.get("symbol"), row.get("name"), row.get("mass"), row.get("discoveryDate"),
                      row.get("discoverers"), row.get("family"), row.get("nameOrigin")])
