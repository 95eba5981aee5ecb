#!/usr/bin/env python3
"""Build data/reference/countries.tsv (id, iso2, iso3, currency, name) from
Debian's data files (packages iso-codes and locales).

Sources:
  * iso-codes: /usr/share/iso-codes/json/iso_3166-1.json (codes and names)
               /usr/share/iso-codes/json/iso_4217.json   (known currency codes, for checking)
  * glibc locale sources: /usr/share/i18n/locales/<lang>_<CC>[@mod]
    (int_curr_symbol of LC_MONETARY, following "copy" when the section copies another locale)

Countries that no locale covers get their currency from HAND_CURRENCY below;
CURRENCY_FIXES replaces locale values that are out of date or ambiguous.
EXCLUDED lists the entries that are no country a network study can be about.

The id column is the country id of the database (sessions and exported
session files refer to it), so it must never change: when the output file
exists, its ids are kept for the codes it lists and new codes get ids after
the largest one.

Usage: python3 scripts/gen_countries.py [output.tsv]
       (default: data/reference/countries.tsv of this repository)
Standard library only.
"""
import json
import os
import re
import sys
import unicodedata
from collections import defaultdict

ISO3166 = "/usr/share/iso-codes/json/iso_3166-1.json"
ISO4217 = "/usr/share/iso-codes/json/iso_4217.json"
LOCALES = "/usr/share/i18n/locales"

# Countries and territories without a glibc locale: currency in use there.
HAND_CURRENCY = {
    "AS": "USD",  # American Samoa
    "AO": "AOA",  # Angola
    "AI": "XCD",  # Anguilla
    "BS": "BSD",  # Bahamas
    "BB": "BBD",  # Barbados
    "BZ": "BZD",  # Belize
    "BJ": "XOF",  # Benin
    "BM": "BMD",  # Bermuda
    "BQ": "USD",  # Bonaire, Sint Eustatius and Saba
    "BV": "NOK",  # Bouvet Island
    "IO": "USD",  # British Indian Ocean Territory
    "BN": "BND",  # Brunei
    "BF": "XOF",  # Burkina Faso
    "BI": "BIF",  # Burundi
    "CV": "CVE",  # Cabo Verde
    "CM": "XAF",  # Cameroon
    "KY": "KYD",  # Cayman Islands
    "CF": "XAF",  # Central African Republic
    "TD": "XAF",  # Chad
    "CX": "AUD",  # Christmas Island
    "CC": "AUD",  # Cocos (Keeling) Islands
    "KM": "KMF",  # Comoros
    "CG": "XAF",  # Congo
    "CK": "NZD",  # Cook Islands
    "CI": "XOF",  # Cote d'Ivoire
    "DM": "XCD",  # Dominica
    "GQ": "XAF",  # Equatorial Guinea
    "SZ": "SZL",  # Eswatini
    "FK": "FKP",  # Falkland Islands
    "GF": "EUR",  # French Guiana
    "PF": "XPF",  # French Polynesia
    "TF": "EUR",  # French Southern Territories
    "GA": "XAF",  # Gabon
    "GM": "GMD",  # Gambia
    "GI": "GIP",  # Gibraltar
    "GD": "XCD",  # Grenada
    "GP": "EUR",  # Guadeloupe
    "GU": "USD",  # Guam
    "GG": "GBP",  # Guernsey
    "GN": "GNF",  # Guinea
    "GW": "XOF",  # Guinea-Bissau
    "GY": "GYD",  # Guyana
    "HM": "AUD",  # Heard Island and McDonald Islands
    "VA": "EUR",  # Holy See
    "IM": "GBP",  # Isle of Man
    "JM": "JMD",  # Jamaica
    "JE": "GBP",  # Jersey
    "KI": "AUD",  # Kiribati
    "KP": "KPW",  # North Korea
    "LS": "LSL",  # Lesotho
    "LR": "LRD",  # Liberia
    "MO": "MOP",  # Macao
    "MW": "MWK",  # Malawi
    "ML": "XOF",  # Mali
    "MH": "USD",  # Marshall Islands
    "MQ": "EUR",  # Martinique
    "MR": "MRU",  # Mauritania
    "YT": "EUR",  # Mayotte
    "FM": "USD",  # Micronesia
    "MD": "MDL",  # Moldova
    "MC": "EUR",  # Monaco
    "MS": "XCD",  # Montserrat
    "MZ": "MZN",  # Mozambique
    "NA": "NAD",  # Namibia
    "NR": "AUD",  # Nauru
    "NC": "XPF",  # New Caledonia
    "NE": "XOF",  # Niger
    "NF": "AUD",  # Norfolk Island
    "MP": "USD",  # Northern Mariana Islands
    "PW": "USD",  # Palau
    "PS": "ILS",  # Palestine
    "PN": "NZD",  # Pitcairn
    "RE": "EUR",  # Reunion
    "BL": "EUR",  # Saint Barthelemy
    "SH": "SHP",  # Saint Helena, Ascension and Tristan da Cunha
    "KN": "XCD",  # Saint Kitts and Nevis
    "LC": "XCD",  # Saint Lucia
    "MF": "EUR",  # Saint Martin (French part)
    "PM": "EUR",  # Saint Pierre and Miquelon
    "VC": "XCD",  # Saint Vincent and the Grenadines
    "SM": "EUR",  # San Marino
    "ST": "STN",  # Sao Tome and Principe
    "SL": "SLE",  # Sierra Leone
    "SX": "XCG",  # Sint Maarten (Caribbean guilder since 2025)
    "SB": "SBD",  # Solomon Islands
    "GS": "GBP",  # South Georgia and the South Sandwich Islands
    "SR": "SRD",  # Suriname
    "SJ": "NOK",  # Svalbard and Jan Mayen
    "TL": "USD",  # Timor-Leste
    "TG": "XOF",  # Togo
    "TK": "NZD",  # Tokelau
    "TT": "TTD",  # Trinidad and Tobago
    "TC": "USD",  # Turks and Caicos Islands
    "TV": "AUD",  # Tuvalu
    "UM": "USD",  # United States Minor Outlying Islands
    "VG": "USD",  # British Virgin Islands
    "VI": "USD",  # U.S. Virgin Islands
    "WF": "XPF",  # Wallis and Futuna
    "EH": "MAD",  # Western Sahara
    "AX": "EUR",  # Aland Islands
}

# Locale values replaced: out-of-date codes, or more than one value for a country.
CURRENCY_FIXES = {
    "BY": "BYN",  # locale has BYR (redenominated 2016)
    "TM": "TMT",  # locale has TMM (redenominated 2009)
    "VE": "VES",  # locale has VEF (replaced 2018)
    "BG": "EUR",  # locale has BGN (euro since 1 January 2026)
    "CW": "XCG",  # locale has ANG (Caribbean guilder since 2025)
    "ZW": "ZWG",  # locale has USD (Zimbabwe Gold since 2024)
    "CY": "EUR",  # el_CY has EUR, tr_CY has TRY
}

# Not a country with a telephone network to cost: no currency, no operator.
EXCLUDED = {
    "AQ",  # Antarctica
}

# Codes newer than the installed iso_4217.json.
NEWER_CURRENCIES = {"XCG", "ZWG"}

# Readable short names where iso-codes gives an inverted or long form.
NAME_FIXES = {
    "BN": "Brunei",
    "CD": "Democratic Republic of the Congo",
    "FM": "Micronesia",
    "PS": "Palestine",
    "RU": "Russia",
    "VA": "Holy See",
    "VG": "British Virgin Islands",
    "VI": "U.S. Virgin Islands",
}


def locale_currency(fname, seen=None):
    """int_curr_symbol of a locale's LC_MONETARY, following 'copy'."""
    seen = seen or set()
    if fname in seen:
        return None
    seen.add(fname)
    path = os.path.join(LOCALES, fname)
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    sect = re.search(r"^LC_MONETARY\s*$(.*?)^END LC_MONETARY", text, re.M | re.S)
    if not sect:
        return None
    body = sect.group(1)
    m = re.search(r'^\s*int_curr_symbol\s+"([^"]*)"', body, re.M)
    if m:
        val = re.sub(r"<U([0-9A-Fa-f]{4,8})>", lambda x: chr(int(x.group(1), 16)), m.group(1))
        return val.strip() or None
    m = re.search(r'^\s*copy\s+"([^"]+)"', body, re.M)
    if m:
        return locale_currency(m.group(1), seen)
    return None


def currencies_from_locales():
    found = defaultdict(set)
    for fname in sorted(os.listdir(LOCALES)):
        m = re.match(r"^[a-z]{2,3}_([A-Z]{2})(@.*)?$", fname)
        if not m:
            continue
        cur = locale_currency(fname)
        if cur:
            found[m.group(1)].add(cur)
    return found


def sort_key(name):
    plain = unicodedata.normalize("NFKD", name)
    plain = "".join(c for c in plain if not unicodedata.combining(c))
    return (plain.casefold(), name)


def existing_ids(path):
    """iso2 -> id of an earlier output file, so that ids never change."""
    ids = {}
    if not os.path.isfile(path):
        return ids
    with open(path, encoding="utf-8") as f:
        header = None
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if header is None:
                header = fields
                continue
            row = dict(zip(header, fields))
            if "id" in row and "iso2" in row:
                ids[row["iso2"]] = int(row["id"])
    return ids


def main():
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(repo, "data", "reference", "countries.tsv")
    with open(ISO3166, encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    with open(ISO4217, encoding="utf-8") as f:
        known = {e["alpha_3"] for e in json.load(f)["4217"]} | NEWER_CURRENCIES
    from_locales = currencies_from_locales()

    rows, problems = [], []
    for c in countries:
        a2, a3 = c["alpha_2"], c["alpha_3"]
        if a2 in EXCLUDED:
            continue
        name = NAME_FIXES.get(a2) or c.get("common_name") or c["name"]
        if a2 in CURRENCY_FIXES:
            cur = CURRENCY_FIXES[a2]
        elif len(from_locales.get(a2, ())) == 1:
            cur = next(iter(from_locales[a2]))
        elif a2 in HAND_CURRENCY:
            cur = HAND_CURRENCY[a2]
        else:
            cur = ""
        if a2 in from_locales and a2 in HAND_CURRENCY:
            problems.append(f"{a2}: in both locales and HAND_CURRENCY")
        if not re.fullmatch(r"[A-Z]{3}", cur) or cur not in known:
            problems.append(f"{a2} {name}: bad currency {cur!r}")
        if "\t" in name or "\n" in name:
            problems.append(f"{a2}: bad name {name!r}")
        rows.append((a2, a3, cur, name))

    if problems:
        sys.exit("\n".join(problems))
    rows.sort(key=lambda r: sort_key(r[3]))
    ids = existing_ids(out)
    next_id = max(ids.values(), default=0) + 1
    numbered = []
    for r in rows:
        if r[0] not in ids:
            ids[r[0]] = next_id
            next_id += 1
        numbered.append((str(ids[r[0]]),) + r)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("# Countries: the id is the country id of the database and never changes.\n")
        f.write("# Made by scripts/gen_countries.py from the iso-codes and locales packages.\n")
        f.write("id\tiso2\tiso3\tcurrency\tname\n")
        for r in numbered:
            f.write("\t".join(r) + "\n")
    print(f"{len(rows)} countries written to {out}")


if __name__ == "__main__":
    main()
