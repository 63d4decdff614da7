#!/usr/bin/env python3
"""Derives factshelf's element tables data/factshelf/source/elements.csv and
eleinfo.csv from Debian's bodr package (symbols, masses, discovery years) and
the project's own table element_texts.py (Chinese names, categories, texts),
and reports where the two sources disagree. Run once by hand; the result is
committed, so building needs neither bodr nor this script:

    python3 reference/tools/derive_elements.py data/factshelf/source
"""
import csv
import decimal
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bodr_elements  # noqa: E402
import element_texts as own  # noqa: E402

# bodr's families as the legend's categories, for the cross-check only.
FAMILY = {"Alkali_Earth": own.A, "Alkaline_Earth": own.AE, "Other_Metal": own.PM, "Non-Metal": own.NM,
          "Halogen": own.HA, "Noblegas": own.NG, "Transition": own.TM, "Rare_Earth": own.LA,
          "Metalloids": None}


def mass_text(number, bodr_mass):
    if number in own.MASS_NUMBERS:
        return "[%d]" % own.MASS_NUMBERS[number]
    value = decimal.Decimal(bodr_mass)
    digits = len(value.as_tuple().digits)
    if digits <= 4:
        return bodr_mass
    exponent = value.adjusted() - 3  # four significant digits
    return str(value.quantize(decimal.Decimal(1).scaleb(exponent), rounding=decimal.ROUND_HALF_UP))


def main(folder):
    bodr = bodr_elements.read()
    notes = []
    elements, infos = [], []
    for n in range(1, 104):
        symbol, name, category, year = own.BASIC[n]
        b = bodr[n]
        if b.get("symbol") != symbol:
            sys.exit("element %d: symbol %s here, %s in bodr" % (n, symbol, b.get("symbol")))
        bodr_year = int(b.get("discoveryDate") or 0)
        if (year or 0) != bodr_year:
            notes.append("element %d %s: year %s here, %s in bodr" % (n, symbol, year or "antiquity",
                                                                       bodr_year or "antiquity"))
        family = FAMILY.get(b.get("family"), "?")
        if family is not None and family != category:
            notes.append("element %d %s: category %s here, family %s in bodr" % (n, symbol, category,
                                                                                 b.get("family")))
        if n in own.MASS_NUMBERS and abs(float(b["mass"]) - own.MASS_NUMBERS[n]) > 1.5:
            notes.append("element %d %s: mass number %d here, mass %s in bodr" % (n, symbol,
                                                                                  own.MASS_NUMBERS[n], b["mass"]))
        elements.append([n, n, symbol, name, mass_text(n, b["mass"]), category])
        t = own.TEXTS[n]
        findtime = t["findtime"] or ("古代" if year is None else "%d年" % year)
        infos.append([n, t["finder"], findtime, t["howtofind"], t["nameby"], t["describe1"], t["source"],
                      t["use"], t["excontent"]])
    with open(os.path.join(folder, "elements.csv"), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["id", "elenum", "elesymbol", "eletitle", "elewt", "eletype"])
        w.writerows(elements)
    with open(os.path.join(folder, "eleinfo.csv"), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["elenum", "finder", "findtime", "howtofind", "nameby", "describe1", "source", "use",
                    "excontent"])
        w.writerows(infos)
    with open(os.path.join(folder, "links.csv"), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["id", "linkname", "mastertable", "masterfield", "mastervalue", "slavertable", "slaverfield",
                    "slavervalue"])
        for i, (n, chemical) in enumerate(own.LINKS, start=1):
            w.writerow([i, "相关化合物", "elements", "elenum", "<Int;%d>" % n, "chemicals", "chemname",
                        "<String;%s>" % chemical])
    for note in notes:
        print(note, file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/factshelf/source")
