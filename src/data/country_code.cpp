/*
 * Holds a fixed table of countries with their calling codes and turns it into Qt strings for the
 * rest of the program. The raw table is built on first use, and the Country list is derived from
 * it once, in the same order. A Country can be written as a compact text value, and codeOfValue
 * gets the calling code back out of such a text without consulting the table.
 */
#include "data/country_code.h"

namespace fluzz {

// Returns the same table on each call; the static is built on the first one, so callers may keep
// the reference. The rows follow neither alphabetical nor numeric order, and code that shows them
// in sequence gets this order. A calling code does not identify a row: US and CA share 1, KZ and
// RU share 7, CI and KT share 225, CS and CZ share 420. A search by code alone therefore has to
// decide which match it wants.
const std::vector<CountryCodeRow>& countryCode() {
  // Codes are the ITU country calling codes; members of the North American numbering plan carry
  // "1" and their area code (Bahamas 1242), the United States and Canada plain 1.
  static const std::vector<CountryCodeRow> rows = {
      {"TW", "Taiwan", 886},
      {"CN", "China", 86},
      {"HK", "Hong Kong", 852},
      {"US", "United States of America", 1},
      {"JP", "Japan", 81},
      {"SG", "Singapore", 65},
      {"CA", "Canada", 1},
      {"KZ", "Kazakhstan", 7},
      {"RU", "Russia", 7},
      {"EG", "Egypt", 20},
      {"ZA", "South Africa", 27},
      {"GR", "Greece", 30},
      {"NL", "Netherlands", 31},
      {"BE", "Belgium", 32},
      {"FR", "France", 33},
      {"ES", "Spain", 34},
      {"HU", "Hungary", 36},
      {"IT", "Italy", 39},
      {"RO", "Romania", 40},
      {"CH", "Switzerland", 41},
      {"AT", "Austria", 43},
      {"GB", "United Kingdom", 44},
      {"DK", "Denmark", 45},
      {"SE", "Sweden", 46},
      {"NO", "Norway", 47},
      {"PL", "Poland", 48},
      {"DE", "Germany", 49},
      {"PE", "Peru", 51},
      {"MX", "Mexico", 52},
      {"CU", "Cuba", 53},
      {"AR", "Argentina", 54},
      {"BR", "Brazil", 55},
      {"CL", "Chile", 56},
      {"CO", "Colombia", 57},
      {"VE", "Venezuela", 58},
      {"MY", "Malaysia", 60},
      {"AU", "Australia", 61},
      {"ID", "Indonesia", 62},
      {"PH", "Philippines", 63},
      {"NZ", "New Zealand", 64},
      {"TH", "Thailand", 66},
      {"KR", "Korea", 82},
      {"VN", "Vietnam", 84},
      {"TR", "Turkey", 90},
      {"IN", "India", 91},
      {"PK", "Pakistan", 92},
      {"AF", "Afghanistan", 93},
      {"LK", "Sri Lanka", 94},
      {"MM", "Burma", 95},
      {"IR", "Iran", 98},
      {"MA", "Morocco", 212},
      {"DZ", "Algeria", 213},
      {"TN", "Tunisia", 216},
      {"LY", "Libya", 218},
      {"GM", "Gambia", 220},
      {"SN", "Senegal", 221},
      {"ML", "Mali", 223},
      {"GN", "Guinea", 224},
      {"CI", "Ivory Coast", 225},
      {"KT", "Republic of Ivory Coast", 225},
      {"BF", "Burkina Faso", 226},
      {"TG", "Togo", 228},
      {"BJ", "Benin", 229},
      {"MU", "Mauritius", 230},
      {"LR", "Liberia", 231},
      {"SL", "Sierra Leone", 232},
      {"GH", "Ghana", 233},
      {"UZ", "Uzbekistan", 998},
      {"NG", "Nigeria", 234},
      {"TD", "Chad", 235},
      {"CF", "Central African Republic", 236},
      {"CM", "Cameroon", 237},
      {"ST", "Sao Tome and Principe", 239},
      {"GA", "Gabon", 241},
      {"CG", "Congo", 242},
      {"ZR", "Zaire", 243},
      {"AO", "Angola", 244},
      {"AC", "Ascension", 247},
      {"SC", "Seychelles", 248},
      {"SD", "Sudan", 249},
      {"ET", "Ethiopia", 251},
      {"SO", "Somalia", 252},
      {"DJ", "Djibouti", 253},
      {"KE", "Kenya", 254},
      {"TZ", "Tanzania", 255},
      {"UG", "Uganda", 256},
      {"BI", "Burundi", 257},
      {"MZ", "Mozambique", 258},
      {"ZM", "Zambia", 260},
      {"MG", "Madagascar", 261},
      {"RE", "Reunion", 262},
      {"ZW", "Zimbabwe", 263},
      {"NA", "Namibia", 264},
      {"MW", "Malawi", 265},
      {"LS", "Lesotho", 266},
      {"BW", "Botswana", 267},
      {"SZ", "Swaziland", 268},
      {"KG", "Kyrgyzstan", 996},
      {"GI", "Gibraltar", 350},
      {"PT", "Portugal", 351},
      {"LU", "Luxembourg", 352},
      {"IE", "Ireland", 353},
      {"IS", "Iceland", 354},
      {"AL", "Albania", 355},
      {"MT", "Malta", 356},
      {"CY", "Cyprus", 357},
      {"FI", "Finland", 358},
      {"BG", "Bulgaria", 359},
      {"LT", "Lithuania", 370},
      {"LV", "Latvia", 371},
      {"EE", "Estonia", 372},
      {"MD", "Moldova, Republic of", 373},
      {"AM", "Armenia", 374},
      {"BY", "Belarus", 375},
      {"AD", "Andorra", 376},
      {"MC", "Monaco", 377},
      {"SM", "San Marino", 378},
      {"UA", "Ukraine", 380},
      {"YU", "Yugoslavia", 381},
      {"SI", "Slovenia", 386},
      {"CS", "Czech", 420},
      {"CZ", "Czech Republic", 420},
      {"SK", "Slovakia", 421},
      {"LI", "Liechtenstein", 423},
      {"BZ", "Belize", 501},
      {"GT", "Guatemala", 502},
      {"SV", "El Salvador", 503},
      {"HN", "Honduras", 504},
      {"NI", "Nicaragua", 505},
      {"CR", "Costa Rica", 506},
      {"PA", "Panama", 507},
      {"HT", "Haiti", 509},
      {"BO", "Bolivia", 591},
      {"GY", "Guyana", 592},
      {"EC", "Ecuador", 593},
      {"GF", "French Guiana", 594},
      {"PY", "Paraguay", 595},
      {"MQ", "Martinique", 596},
      {"SR", "Suriname", 597},
      {"UY", "Uruguay", 598},
      {"AN", "Netherlands Antilles", 599},
      {"BN", "Brunei", 673},
      {"NR", "Nauru", 674},
      {"PG", "Papua New Guinea", 675},
      {"TO", "Tonga", 676},
      {"SB", "Solomon Is", 677},
      {"FJ", "Fiji", 679},
      {"CK", "Cook Is.", 682},
      {"AS", "American Samoa", 1684},
      {"WS", "Samoa", 685},
      {"PF", "French Polynesia", 689},
      {"KP", "North Korea", 850},
      {"MO", "Macao", 853},
      {"KH", "Kampuchea (Cambodia)", 855},
      {"LA", "Laos", 856},
      {"BD", "Bangladesh", 880},
      {"MV", "Maldives", 960},
      {"LB", "Lebanon", 961},
      {"JO", "Jordan", 962},
      {"SY", "Syria", 963},
      {"IQ", "Iraq", 964},
      {"KW", "Kuwait", 965},
      {"SA", "Saudi Arabia", 966},
      {"YE", "Yemen", 967},
      {"OM", "Oman", 968},
      {"BL", "Palestine", 970},
      {"AE", "United Arab Emirates", 971},
      {"IL", "Israel", 972},
      {"BH", "Bahrain", 973},
      {"QA", "Qatar", 974},
      {"MN", "Mongolia", 976},
      {"NE", "Niger", 227},
      {"NP", "Nepal", 977},
      {"TJ", "Tajikistan", 992},
      {"TM", "Turkmenistan", 993},
      {"AZ", "Azerbaijan", 994},
      {"GE", "Georgia", 995},
      {"BS", "Bahamas", 1242},
      {"BB", "Barbados", 1246},
      {"AI", "Anguilla", 1264},
      {"AG", "Antigua and Barbuda", 1268},
      {"KY", "Cayman Is.", 1345},
      {"BM", "Bermuda Is.", 1441},
      {"MS", "Montserrat Is", 1664},
      {"MP", "Mariana Is", 1670},
      {"GU", "Guam", 1671},
      {"LC", "St.Lucia", 1758},
      {"VC", "Saint Vincent", 1784},
      {"PR", "Puerto Rico", 1787},
      {"GD", "Grenada", 1473},
      {"TT", "Trinidad and Tobago", 1868},
      {"JM", "Jamaica", 1876},
      {"DO", "Dominican Republic", 1809},
  };
  return rows;
}

// Converts the table on the first call and returns the same list afterwards. The lambda calls
// countryCode(), which builds its own static on demand, so the two do not depend on any start-up
// order. Index i here matches row i of the table.
const std::vector<Country>& countries() {
  static const std::vector<Country> list = [] {
    std::vector<Country> out;
    // One output element per row, so this single allocation is enough.
    out.reserve(countryCode().size());
    for (const CountryCodeRow& row : countryCode()) {
      // The table's texts are plain ASCII, which Latin-1 decodes unchanged. A name with characters
      // outside Latin-1 would need a different conversion here.
      out.push_back({QString::fromLatin1(row.abbreviation), QString::fromLatin1(row.nameEn), row.code});
    }
    return out;
  }();
  return list;
}

// Joins abbreviation and code with an underscore, as in TW_886. The abbreviation keeps countries
// with a common code apart: US_1 and CA_1 differ only there. codeOfValue relies on this separator,
// so the two must change together.
QString Country::value() const {
  return abbreviation + QLatin1Char('_') + QString::number(code);
}

// Gives TW+886 for Taiwan. Having no underscore, this form is not accepted by codeOfValue.
QString Country::shortLabel() const {
  return abbreviation + QLatin1Char('+') + QString::number(code);
}

// Gives just +886, so countries that share a code get equal labels.
QString Country::codeLabel() const {
  return QLatin1Char('+') + QString::number(code);
}

// Extracts the number behind the first underscore: TW_886 gives 886. The part before it is not
// examined, so _886 gives 886 as well, and the number need not occur in the table. Text without an
// underscore, with nothing behind it, or with anything but digits there gives nullopt.
std::optional<int> codeOfValue(const QString& value) {
  const qsizetype underscore = value.indexOf(QLatin1Char('_'));
  if (underscore < 0) return std::nullopt;
  // A view into value, so no text is copied; it is used only while the caller's string is alive.
  // With a second underscore, as in A_1_2, the rest is 1_2 and the digit check refuses it.
  const QStringView digits = QStringView(value).mid(underscore + 1);
  if (digits.isEmpty()) return std::nullopt;
  for (QChar c : digits) {
    // Checked by hand because toInt alone would also take a sign, as in TW_+886. Comparing with 0
    // and 9 admits ASCII digits only, not those of other scripts.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  }
  bool ok = false;
  // The text is all digits by now, so what can still fail is the range: 2147483647 fits in a
  // 32-bit int, while 2147483648 clears ok and gives nullopt. Leading zeros are harmless, since
  // the base is 10: 0886 gives 886.
  const int code = digits.toInt(&ok);
  return ok ? std::optional<int>(code) : std::nullopt;
}

}  // namespace fluzz
