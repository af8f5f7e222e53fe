#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace fluzz {

// One row of the country calling-code table.
struct CountryCodeRow {
  const char* abbreviation;  // two letters
  const char* nameEn;        // shown in the country menu
  int code;                  // international calling code, without "+"
};

// A country of the forgotten-key dialog's selector.
struct Country {
  QString abbreviation;
  QString name;
  int code = 0;

  // What identifies the item in the selector: abbreviation, "_" and code ("TW_886"). Several
  // countries share a code (1, 7, 225, 420), so the code alone does not.
  QString value() const;
  // The closed selector's text: abbreviation, "+" and code ("TW+886").
  QString shortLabel() const;
  // The code as the menu shows it on the right: "+886".
  QString codeLabel() const;
};

// The 193 rows in the order the selector lists them; Taiwan first.
const std::vector<CountryCodeRow>& countryCode();
// The rows as records, in table order, built once at first use.
const std::vector<Country>& countries();

// The calling code of an item value: the integer after the first "_" ("TW_886" → 886).
// nullopt when there is no "_" or what follows is not a whole number.
std::optional<int> codeOfValue(const QString& value);

}  // namespace fluzz
