// The codec table in both directions: every type letter the layer writes reads back what was
// written, and a value a type does not take is refused, not stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbase/dbase_format.h"

namespace tha::dbase::detail {
namespace {

// Runs the codecs straight on a slot of bytes, with no table file. A round-trip row is encoded
// into a slot filled with the codec's blank, decoded from that same slot and compared as text.
// Rows are picked by type letter, so one row serves every dialect that writes the letter. The
// second test covers the refusals, which come in two forms: an outcome that leaves the slot as it
// was, or a ConversionError for text that cannot be read as the type.
struct RoundTrip {
  char type;
  std::size_t length;
  int decimals;
  NewValue value;
  std::string reads;  // the decoded value as ValueText shows it
};

// Names the alternative to build, so a bool, a whole number and a double each stay what the case
// says instead of converting into one another.
template <typename Kind>
NewValue Given(Kind value) {
  return NewValue(std::in_place_type<Kind>, value);
}
// The value holds a view, not a copy: pass text that outlives it, as the literals here do.
NewValue Text(std::string_view text) { return Given(text); }
NewValue Whole(std::int64_t whole) { return Given(whole); }
NewValue Decimal(double number) { return Given(number); }
NewValue Logical(bool logical) { return Given(logical); }

// Besides plain values, the rows fix what is lost on the way: "Educación" in 4 bytes reads "Educ",
// trailing blanks go but leading ones stay, and -0.126 with 2 decimals reads -0.13. Blank text is
// an empty number in N but false in L.
const std::vector<RoundTrip> kRoundTrips{
    {'C', 8, 0, Text("Ma\xF1" "ana"), "Ma\xF1" "ana"},
    {'C', 4, 0, Text("Educaci\xF3n"), "Educ"},
    {'C', 6, 0, Text("  A  "), "  A"},
    {'C', 6, 0, Whole(-42), "-42"},
    {'C', 6, 0, Decimal(2.5), "2.5"},
    {'C', 1, 0, Logical(true), "T"},
    {'N', 11, 0, Whole(-2147483648LL), "-2147483648"},
    {'N', 11, 0, Text(" +17\t"), "17"},
    {'N', 8, 2, Decimal(-0.126), "-0.13"},
    {'N', 8, 2, Decimal(4), "4"},
    {'N', 8, 2, Text(" 12.5 "), "12.5"},
    {'N', 5, 0, Text(" "), ""},
    {'F', 19, 4, Decimal(3.5), "3.5"},
    {'F', 10, 0, Text("7"), "7"},
    {'L', 1, 0, Logical(true), "T"},
    {'L', 1, 0, Logical(false), "F"},
    {'L', 1, 0, Text(" y "), "T"},
    {'L', 1, 0, Text("false"), "F"},
    {'L', 1, 0, Text(""), "F"},
};

// Every dialect's every type letter with an encoder, through the cases of that letter.
TEST(DbaseCodecs, EveryWrittenTypeReadsBackWhatWasWritten) {
  std::string letters_written;
  for (const Dialect* dialect : {&DbaseIII(), &Dbase7(), &VisualFoxPro()}) {
    // Tries the printable characters rather than a list of known types, so an encoder added to a
    // dialect is picked up here and fails below until it has a row.
    for (char type = '!'; type <= '~'; ++type) {
      const Codec& codec = FindCodec(*dialect, type);
      if (codec.encode == nullptr) continue;
      letters_written += type;
      int cases = 0;
      for (const RoundTrip& trip : kRoundTrips) {
        if (trip.type != type) continue;
        ++cases;
        std::string slot(trip.length, codec.blank);
        const Encoded encoded = codec.encode(slot, trip.decimals, trip.value);
        EXPECT_EQ(encoded.outcome, Encoded::Outcome::kWritten) << type << " " << trip.reads;
        EXPECT_EQ(ValueText(codec.decode(slot, nullptr)), trip.reads)
            << dialect->name << " " << type << " '" << slot << "'";
      }
      EXPECT_GT(cases, 0) << dialect->name << " writes type " << type << " without a round trip";
    }
  }
  // The converse check: a row whose letter no dialect writes would be skipped above without a
  // sign.
  for (const RoundTrip& trip : kRoundTrips) {
    EXPECT_NE(letters_written.find(trip.type), std::string::npos)
        << "no dialect writes " << trip.type;
  }
}

TEST(DbaseCodecs, ValuesATypeDoesNotTakeAreRefused) {
  struct Refusal {
    char type;
    std::size_t length;
    NewValue value;
    Encoded::Outcome outcome;
  };
  // 1234 needs four digits and has three; 1e30 needs 31 and has four. The other rows give a kind
  // of value that the type does not take at any width.
  const std::vector<Refusal> refusals{
      {'N', 3, Whole(1234), Encoded::Outcome::kDoesNotFit},
      {'N', 4, Decimal(1e30), Encoded::Outcome::kDoesNotFit},
      {'N', 4, Logical(true), Encoded::Outcome::kNotAccepted},
      {'L', 1, Whole(1), Encoded::Outcome::kNotAccepted},
      {'L', 1, Decimal(0), Encoded::Outcome::kNotAccepted},
  };
  for (const Refusal& refusal : refusals) {
    const Codec& codec = FindCodec(DbaseIII(), refusal.type);
    std::string slot(refusal.length, codec.blank);
    // Kept to show that a refused value leaves no part of itself in the slot.
    const std::string before = slot;
    EXPECT_EQ(codec.encode(slot, 0, refusal.value).outcome, refusal.outcome) << refusal.type;
    EXPECT_EQ(slot, before) << refusal.type;
  }
  // Unreadable text throws instead of returning an outcome. "1e999" is well-formed but overflows a
  // double, and "nan" is a word that number parsers often accept.
  for (const char* text : {"doce", "1e999", "nan"}) {
    std::string slot(8, ' ');
    EXPECT_THROW(FindCodec(DbaseIII(), 'N').encode(slot, 2, Text(text)), ConversionError) << text;
  }
  // A logical's text is a letter or TRUE/FALSE when written, as when read.
  for (const char* text : {"Tuesday", "si", "?"}) {
    std::string slot(1, 'F');
    EXPECT_THROW(FindCodec(DbaseIII(), 'L').encode(slot, 0, Text(text)), ConversionError) << text;
  }
}

}  // namespace
}  // namespace tha::dbase::detail
