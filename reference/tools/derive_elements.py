#!/usr/bin/env python3
"""Derives factshelf's element tables data/factshelf/source/elements.csv,
eleinfo.csv and links.csv from Debian's bodr package (symbols, masses,
discovery years) and the project's own table element_texts.py (Chinese names,
categories, texts, places and basic facts), and reports where the two sources
disagree and which element sections are still empty. Run by hand; the result
is committed, so building needs neither bodr nor this script:

    python3 reference/tools/derive_elements.py data/factshelf/source

Where element_texts_extra.py lies beside this script, its TEXTS_EXTRA
({number: {field: text}}) fills the fields that element_texts.TEXTS leaves
empty; a field with text is never replaced.

Every description opens with the element's place in the table, its electron
configuration and its state at room temperature, written here from the
element's number and the small tables of element_texts.py.
"""
import csv
import decimal
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bodr_elements  # noqa: E402
import element_texts as own  # noqa: E402

try:
    from element_texts_extra import TEXTS_EXTRA  # noqa: E402
except ImportError:
    TEXTS_EXTRA = {}

LAST_ELEMENT = 118

# bodr's families as the legend's categories, for the cross-check only.
FAMILY = {"Alkali_Earth": own.A, "Alkaline_Earth": own.AE, "Other_Metal": own.PM, "Non-Metal": own.NM,
          "Halogen": own.HA, "Noblegas": own.NG, "Transition": own.TM, "Rare_Earth": own.LA,
          "Metalloids": None}

# The sections of a page that must not stay empty.
SECTIONS = ("howtofind", "describe1", "source", "use", "excontent")
# The widths of the text columns of eleinfo, in characters (schema.sql).
WIDTHS = {"finder": 80, "findtime": 40, "howtofind": 255, "nameby": 80}

# ---- Place and basic facts ----

FILLING_ORDER = ["1s", "2s", "2p", "3s", "3p", "4s", "3d", "4p", "5s", "4d", "5p", "6s", "4f", "5d", "6p", "7s",
                 "5f", "6d", "7p"]
CAPACITY = {"s": 2, "p": 6, "d": 10, "f": 14}
NOBLE_GASES = (2, 10, 18, 36, 54, 86)
NOBLE_SYMBOLS = {2: "He", 10: "Ne", 18: "Ar", 36: "Kr", 54: "Xe", 86: "Rn"}
PERIOD_STARTS = (1, 3, 11, 19, 37, 55, 87)
# Group names as the school books give them; 8, 9 and 10 are one group Ⅷ.
GROUP_NAMES = {1: "ⅠA", 2: "ⅡA", 3: "ⅢB", 4: "ⅣB", 5: "ⅤB", 6: "ⅥB", 7: "ⅦB", 8: "Ⅷ", 9: "Ⅷ", 10: "Ⅷ",
               11: "ⅠB", 12: "ⅡB", 13: "ⅢA", 14: "ⅣA", 15: "ⅤA", 16: "ⅥA", 17: "ⅦA", 18: "0"}
SUBSHELL_ORDER = "spdf"


def configuration(number):
    """The ground-state configuration {subshell: electrons}."""
    config, left = {}, number
    for sub in FILLING_ORDER:
        if left == 0:
            break
        take = min(left, CAPACITY[sub[1]])
        config[sub] = take
        left -= take
    config.update(own.CONFIGURATION_EXCEPTIONS.get(number, {}))
    config = {sub: e for sub, e in config.items() if e > 0}
    if sum(config.values()) != number:
        sys.exit("element %d: the configuration holds %d electrons" % (number, sum(config.values())))
    return config


def shell_order(config):
    return sorted(config, key=lambda sub: (int(sub[0]), SUBSHELL_ORDER.index(sub[1])))


def subshell_text(config, subs):
    return "".join("%s<sup>%d</sup>" % (sub, config[sub]) for sub in subs)


def place(number):
    """(period, group 1-18, series name or "")."""
    period = max(i + 1 for i, start in enumerate(PERIOD_STARTS) if number >= start)
    offset = number - PERIOD_STARTS[period - 1] + 1
    if period == 1:
        return period, 1 if number == 1 else 18, ""
    if period <= 3:
        return period, offset if offset <= 2 else offset + 10, ""
    if period <= 5:
        return period, offset, ""
    if offset <= 2:
        return period, offset, ""
    if offset <= 17:
        return period, 3, "镧系" if period == 6 else "锕系"
    return period, offset - 14, ""


def place_text(number):
    period, group, series = place(number)
    name = GROUP_NAMES[group]
    text = "第%d周期%s族" % (period, name if name == "0" else "第" + name)
    return text + ("（%s）" % series if series else "")


def configuration_text(number):
    config = configuration(number)
    period, group, series = place(number)
    if group in (1, 2) or group >= 13:
        shells = {}
        for sub, e in config.items():
            shells[int(sub[0])] = shells.get(int(sub[0]), 0) + e
        return ",".join(str(shells[n]) for n in sorted(shells))
    core = max(g for g in NOBLE_GASES if g < number)
    core_config = configuration(core)
    rest = {sub: e - core_config.get(sub, 0) for sub, e in config.items() if e > core_config.get(sub, 0)}
    full = subshell_text(config, shell_order(config))
    short = "[%s]%s" % (NOBLE_SYMBOLS[core], subshell_text(rest, shell_order(rest)))
    return "%s（简写为%s）" % (full, short)


def state_text(number):
    if number in own.STATES:
        return own.STATES[number]
    if number in own.GASES:
        return "气态"
    if number in own.LIQUIDS:
        return "液态"
    return "固态"


def opening(number):
    """The first line of element `number`'s description."""
    label = "核外电子排布（理论预测）" if number >= own.PREDICTED_FROM else "核外电子排布"
    return "位置：%s；%s：%s；常温下的状态：%s。<br>%s" % (place_text(number), label, configuration_text(number),
                                                 state_text(number), "&nbsp;" * 4)


# ---- Masses ----

def four_digits(mass):
    value = decimal.Decimal(mass)
    if len(value.as_tuple().digits) <= 4:
        return mass
    exponent = value.adjusted() - 3  # four significant digits
    return str(value.quantize(decimal.Decimal(1).scaleb(exponent), rounding=decimal.ROUND_HALF_UP))


def mass_text(number, bodr_mass):
    if number in own.MASS_NUMBERS:
        return "[%d]" % own.MASS_NUMBERS[number]
    return four_digits(own.STANDARD_WEIGHTS.get(number, bodr_mass))


# ---- Texts ----

def texts(number):
    """The element's texts with the empty fields filled from TEXTS_EXTRA."""
    t = dict(own.TEXTS[number])
    for field, text in TEXTS_EXTRA.get(number, {}).items():
        if field not in t:
            sys.exit("element %d: element_texts_extra has an unknown field %s" % (number, field))
        if text and not t[field]:
            t[field] = text
    return t


def main(folder):
    bodr = bodr_elements.read()
    notes = []
    elements, infos = [], []
    for n in range(1, LAST_ELEMENT + 1):
        symbol, name, category, year = own.BASIC[n]
        b = bodr.get(n, {})
        bodr_symbol = b.get("symbol")
        if bodr_symbol != symbol:
            # bodr still has the placeholder names of 113, 115, 117 and 118.
            if not (bodr_symbol or "").startswith("Uu"):
                sys.exit("element %d: symbol %s here, %s in bodr" % (n, symbol, bodr_symbol))
            notes.append("element %d %s: placeholder symbol %s in bodr" % (n, symbol, bodr_symbol))
        bodr_year = int(b.get("discoveryDate") or 0)
        if (year or 0) != bodr_year:
            notes.append("element %d %s: year %s here, %s in bodr" % (n, symbol, year or "antiquity",
                                                                       bodr_year or "antiquity"))
        family = FAMILY.get(b.get("family"), "?")
        if family is not None and family != category:
            notes.append("element %d %s: category %s here, family %s in bodr" % (n, symbol, category,
                                                                                 b.get("family")))
        if n in own.MASS_NUMBERS and abs(float(b["mass"]) - own.MASS_NUMBERS[n]) > 0.5:
            notes.append("element %d %s: mass number %d here, mass %s in bodr" % (n, symbol,
                                                                                  own.MASS_NUMBERS[n], b["mass"]))
        if n in own.STANDARD_WEIGHTS:
            notes.append("element %d %s: standard atomic weight %s here, %s in bodr" % (
                n, symbol, own.STANDARD_WEIGHTS[n], b["mass"]))
        elements.append([n, n, symbol, name, mass_text(n, b["mass"]), category])
        t = texts(n)
        findtime = t["findtime"] or ("古代" if year is None else "%d年" % year)
        describe1 = opening(n) + t["describe1"]
        for field, width in WIDTHS.items():
            text = findtime if field == "findtime" else t[field]
            if len(text) > width:
                sys.exit("element %d %s: %s has %d characters, the column holds %d" % (n, symbol, field,
                                                                                       len(text), width))
        infos.append([n, t["finder"], findtime, t["howtofind"], t["nameby"], describe1, t["source"],
                      t["use"], t["excontent"]])
        empty = [field for field in SECTIONS if not t[field]]
        if empty:
            notes.append("element %d %s: empty %s" % (n, symbol, ", ".join(empty)))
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
