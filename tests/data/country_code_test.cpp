// The country calling-code table: the rows as the selector was designed with them, in their
// order, with the few rows that would mislead a user put right (each one named below).
#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <set>

#include "data/country_code.h"

namespace fluzz {
namespace {

// Abbreviation, code and English name of each row as first written, in order.
const char* const kDesignedRows =
    "TW 886 Taiwan; CN 86 China; HK 852 Hongkong; US 1 United States of America; JP 81 Japan; "
    "SG 65 Singapore; CA 1 Canada; KZ 7 Kazakstan; RU 7 Russia; EG 20 Egypt; ZA 27 South Africa; "
    "GR 30 Greece; NL 31 Netherlands; BE 32 Belgium; FR 33 France; ES 34 Spain; HU 36 Hungary; "
    "IT 39 Italy; RO 40 Romania; CH 41 Switzerland; AT 43 Austria; GB 44 United Kiongdom; "
    "DK 45 Denmark; SE 46 Sweden; NO 47 Norway; PL 48 Poland; DE 49 Germany; PE 51 Peru; "
    "MX 52 Mexico; CU 53 Cuba; AR 54 Argentina; BR 55 Brazil; CL 56 Chile; CO 57 Colombia; "
    "VE 58 Venezuela; MY 60 Malaysia; AU 61 Australia; ID 62 Indonesia; PH 63 Philippines; "
    "NZ 64 New Zealand; TH 66 Thailand; KR 82 Korea; VN 84 Vietnam; TR 90 Turkey; IN 91 India; "
    "PK 92 Pakistan; AF 93 Afghanistan; LK 94 Sri Lanka; MM 95 Burma; IR 98 Iran; MA 212 Morocco; "
    "DZ 213 Algeria; TN 216 Tunisia; LY 218 Libya; GM 220 Gambia; SN 221 Senegal; ML 223 Mali; "
    "GN 224 Guinea; CI 225 Ivory Coast; KT 225 Republic of Ivory Coast; BF 226 Burkina-faso; "
    "TG 228 Togo; BJ 229 Benin; MU 230 Mauritius; LR 231 Liberia; SL 232 Sierra Leone; GH 233 Ghana; "
    "UZ 233 Uzbekistan; NG 234 Nigeria; TD 235 Chad; CF 236 Central African Republic; "
    "CM 237 Cameroon; ST 239 Sao Tome and Principe; GA 241 Gabon; CG 242 Congo; ZR 243 Zaire; "
    "AO 244 Angola; AC 247 Ascension; SC 248 Seychelles; SD 249 Sudan; ET 251 Ethiopia; "
    "SO 252 Somali; DJ 253 Djibouti; KE 254 Kenya; TZ 255 Tanzania; UG 256 Uganda; BI 257 Burundi; "
    "MZ 258 Mozambique; ZM 260 Zambia; MG 261 Madagascar; RE 262 Reunion; ZW 263 Zimbabwe; "
    "NA 264 Namibia; MW 265 Malawi; LS 266 Lesotho; BW 267 Botswana; SZ 268 Swaziland; "
    "KG 331 Kyrgyzstan; GI 350 Gibraltar; PT 351 Portugal; LU 352 Luxembourg; IE 353 Ireland; "
    "IS 354 Iceland; AL 355 Albania; MT 356 Malta; CY 357 Cyprus; FI 358 Finland; BG 359 Bulgaria; "
    "LT 370 Lithuania; LV 371 Latvia; EE 372 Estonia; MD 373 Moldova, Republic of; AM 374 Armenia; "
    "BY 375 Belarus; AD 376 Andorra; MC 377 Monaco; SM 378 San Marino; UA 380 Ukraine; "
    "YU 381 Yugoslavia; SI 386 Slovenia; CS 420 Czech; CZ 420 Czech Republic; SK 421 Slovakia; "
    "LI 423 Liechtenstein; BZ 501 Belize; GT 502 Guatemala; SV 503 EI Salvador; HN 504 Honduras; "
    "NI 505 Nicaragua; CR 506 Costa Rica; PA 507 Panama; HT 509 Haiti; BO 591 Bolivia; "
    "GY 592 Guyana; EC 593 Ecuador; GF 594 French Guiana; PY 595 Paraguay; MQ 596 Martinique; "
    "SR 597 Suriname; UY 598 Uruguay; AN 599 Netheriands Antilles; BN 673 Brunei; NR 674 Nauru; "
    "PG 675 Papua New Cuinea; TO 676 Tonga; SB 677 Solomon Is; FJ 679 Fiji; CK 682 Cook Is.; "
    "AS 684 Samoa Eastern; WS 685 San Marino; PF 689 French Polynesia; KP 850 North Korea; "
    "MO 853 Macao; KH 855 Kampuchea (Cambodia ); LA 856 Laos; BD 880 Bangladesh; MV 960 Maldives; "
    "LB 961 Lebanon; JO 962 Jordan; SY 963 Syria; IQ 964 Iraq; KW 965 Kuwait; SA 966 Saudi Arabia; "
    "YE 967 Yemen; OM 968 Oman; BL 970 Palestine; AE 971 United Arab Emirates; IL 972 Israel; "
    "BH 973 Bahrain; QA 974 Qatar; MN 976 Mongolia; NE 977 Niger; NP 977 Nepal; TJ 992 Tajikstan; "
    "TM 993 Turkmenistan; AZ 994 Azerbaijan; GE 995 Georgia; BS 1242 Bahamas; BB 1246 Barbados; "
    "AI 1264 Anguilla; AG 1268 Antigua and Barbuda; KY 1345 Cayman Is.; BM 1441 Bermuda Is.; "
    "MS 1664 Montserrat Is; MP 1670 Mariana Is; GU 1671 Guam; LC 1758 St.Lucia; "
    "VC 1784 Saint Vincent; PR 1787 Puerto Rico; GD 1809 Grenada; TT 1809 Trinidad and Tobago; "
    "JM 1876 Jamaica; DO 1890 Dominica Rep.";

// Holds a row either as parsed from the designed list or as the test expects it after a
// correction. The field order matters, because designedRows fills the struct by position.
struct Row {
  QString abbreviation;
  int code;
  QString name;
};

// Cuts the literal at semicolons, then each item at its first two spaces, so a name may itself
// hold spaces or commas. For "US 1 United States of America", a is 2 and b is 4: left(2) gives
// "US", mid(3, 1) gives "1" and mid(5) gives the whole name. The literal has no semicolon after
// its last row; one there would add an empty row and break the count of 193.
std::vector<Row> designedRows() {
  std::vector<Row> rows;
  for (const QString& item : QString::fromUtf8(kDesignedRows).split(QLatin1Char(';'))) {
    // Items after the first begin with the space that follows the semicolon. Untrimmed, a would be
    // 0 and the abbreviation empty.
    const QString text = item.trimmed();
    const qsizetype a = text.indexOf(QLatin1Char(' '));
    const qsizetype b = text.indexOf(QLatin1Char(' '), a + 1);
    // toInt answers 0 for text that is not a number, so a badly typed row shows up as a wrong code
    // in the comparison instead of stopping the parse.
    rows.push_back({text.left(a), text.mid(a + 1, b - a - 1).toInt(), text.mid(b + 1)});
  }
  return rows;
}

// What was put right: a misspelt or wrong name, or a calling code that reaches another country
// (or none), which would send the key reminder to a number that is not the user's.
const std::map<QString, std::pair<int, QString>>& corrections() {
  // Built on the first call and kept, so the returned reference stays valid and the iterators of
  // separate calls, as in find() against end(), belong to the same map. An entry gives both code
  // and name: where just one of them changes the other is repeated, as with HK, which keeps 852.
  static const std::map<QString, std::pair<int, QString>> fixes = {
      {"HK", {852, "Hong Kong"}},
      {"KZ", {7, "Kazakhstan"}},
      {"GB", {44, "United Kingdom"}},
      {"BF", {226, "Burkina Faso"}},
      {"UZ", {998, "Uzbekistan"}},
      {"SO", {252, "Somalia"}},
      {"KG", {996, "Kyrgyzstan"}},
      {"SV", {503, "El Salvador"}},
      {"AN", {599, "Netherlands Antilles"}},
      {"PG", {675, "Papua New Guinea"}},
      {"AS", {1684, "American Samoa"}},
      {"WS", {685, "Samoa"}},
      {"KH", {855, "Kampuchea (Cambodia)"}},
      {"NE", {227, "Niger"}},
      {"TJ", {992, "Tajikistan"}},
      {"GD", {1473, "Grenada"}},
      {"TT", {1868, "Trinidad and Tobago"}},
      {"DO", {1809, "Dominican Republic"}},
  };
  return fixes;
}

// Rebuilds the expected table from the designed rows plus the corrections and compares it with
// countries() position by position, so a moved row fails as well as a changed one. UZ, for
// example, is designed with 233 and expected with 998.
TEST(CountryCode, TheRowsInTheirOrderWithTheCorrections) {
  const std::vector<Row> designed = designedRows();
  // The fixed number catches a row lost from the literal itself, which comparing the two sizes
  // would miss if both lists had lost it.
  ASSERT_EQ(designed.size(), 193u);
  const std::vector<Country>& list = countries();
  // This has to stop the test on failure: the loop indexes the list with the positions of the
  // designed rows and would read past the end of a shorter one.
  ASSERT_EQ(list.size(), designed.size());
  ASSERT_EQ(countryCode().size(), designed.size());
  int corrected = 0;
  for (size_t i = 0; i < designed.size(); ++i) {
    SCOPED_TRACE(designed[i].abbreviation.toStdString());
    Row expected = designed[i];
    if (auto fix = corrections().find(expected.abbreviation); fix != corrections().end()) {
      // An entry must differ from the designed row in code or name, so an edit of the designed
      // text cannot leave a pointless correction behind.
      EXPECT_TRUE(fix->second.first != expected.code || fix->second.second != expected.name)
          << "a correction that changes nothing";
      expected.code = fix->second.first;
      expected.name = fix->second.second;
      ++corrected;
    }
    EXPECT_EQ(list[i].abbreviation, expected.abbreviation);
    EXPECT_EQ(list[i].code, expected.code);
    EXPECT_EQ(list[i].name, expected.name);
  }
  // A correction whose abbreviation matches no designed row is not found in the loop, so the count
  // falls short of the map's size. Two designed rows sharing a corrected abbreviation would push
  // it over.
  EXPECT_EQ(corrected, static_cast<int>(corrections().size()));
}

// A calling code alone does not identify a row: US and CA share 1, CI and KT share 225. The value
// joins abbreviation and code, so it has to be unique, and codeOfValue has to get the code back
// out of it.
TEST(CountryCode, ValuesTellEveryRowApartAndGiveBackTheirCode) {
  std::set<QString> values;
  for (const Country& country : countries()) {
    SCOPED_TRACE(country.value().toStdString());
    // The second member of insert's result is false when the set already held the value.
    EXPECT_TRUE(values.insert(country.value()).second) << "two rows with one value";
    EXPECT_EQ(codeOfValue(country.value()), country.code);
  }
  const Country& first = countries().front();
  EXPECT_EQ(first.value(), QStringLiteral("TW_886"));
  EXPECT_EQ(first.shortLabel(), QStringLiteral("TW+886"));
  EXPECT_EQ(first.codeLabel(), QStringLiteral("+886"));
  // Positions count from 0: TW, CN, HK, US, JP, SG, CA. These two rows share a code and are told
  // apart by the abbreviation.
  EXPECT_EQ(countries()[3].value(), QStringLiteral("US_1"));
  EXPECT_EQ(countries()[6].value(), QStringLiteral("CA_1"));
}

// The code is the number after the underscore, and anything malformed gives nullopt rather than a
// partial number: "TW" has no underscore, "TW_" has nothing after it, "TW_88a" ends in a letter
// and "TW_-1" carries a sign.
TEST(CountryCode, CodeOfValue) {
  const struct {
    const char* value;
    std::optional<int> code;
  } cases[] = {{"TW_886", 886},         {"US_1", 1},           {"BS_1242", 1242},
               {"TW", std::nullopt},    {"TW_", std::nullopt}, {"TW_88a", std::nullopt},
               {"TW_-1", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(codeOfValue(QString::fromLatin1(c.value)), c.code);
  }
}

}  // namespace
}  // namespace fluzz
