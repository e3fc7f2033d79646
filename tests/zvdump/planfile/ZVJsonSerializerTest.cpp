// The plan file of zvdump's settings store: how it is written and what it
// refuses to load.
#include "zvdump/planfile/ZVJsonSerializer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>
#include <vector>

#include "core/ZVVariant.h"
#include "platform/ZVString.h"
#include "support/ZVTempDir.h"

namespace {

// Every test gets its own temporary folder, plan path and store. SaveSample fills the store and
// the file, LoadError replaces the file with other text and reports how loading it went, and
// StoredName then reads the store, so a test can tell whether a refused file disturbed what was in
// memory.
class CZVJsonSerializerTest : public testing::Test {
 protected:
  // A store with one value in one section, saved as the plan file.
  void SaveSample() {
    m_store.OpenSection(u"Common", 1);
    m_store.WriteString(u"Name", u"caf\u00e9", 0);
    // The last argument is the flag that keeps a string out of the file as plain text; the layout
    // test shows the form it takes instead.
    m_store.WriteString(u"Password", u"secret\r\n", 1);
    m_store.CloseSection();
    m_store.Save(m_path);
  }

  // The content of `path` after writing `text` there and trying to load it.
  std::string LoadError(const std::string& text) {
    // This overwrites the sample plan, so anything StoredName finds after a refusal comes from the
    // store's memory and not from the file.
    EXPECT_TRUE(zvtest::WriteFileBytes(m_path, text));
    try {
      // Only CZVPlanFileError is caught; an exception of another type escapes and fails the test.
      m_store.Load(m_path);
    } catch (const CZVPlanFileError& e) {
      return e.what();
    }
    // This text lacks the path that starts each error message, so a bad file that loads fails the
    // caller's check.
    return "loaded";
  }

  std::u16string StoredName() {
    m_store.OpenSection(u"Common", 0);
    // The fallback differs from the sample's name, so a lost value cannot pass for a kept one.
    std::u16string name = m_store.ReadString(u"Name", u"<missing>", 0);
    m_store.CloseSection();
    return name;
  }

  zvtest::ZVTempDir m_dir;
  // Must stay declared after m_dir, since members are initialised in declaration order and this
  // one calls m_dir.File.
  std::string m_path = m_dir.File("plan.json");
  CZVJsonSerializer m_store;
};

int ModeOf(const std::string& path) {
  struct stat st {};
  // The mask drops the file type bits and leaves the permissions; -1 for a failed stat equals no
  // real mode.
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

TEST_F(CZVJsonSerializerTest, PlanFileIsPrivateUtf8AndReplacedWhole) {
  ASSERT_TRUE(zvtest::WriteFileBytes(m_path, "old"));
  // The old file starts out readable by all, so 0600 after saving shows that its mode was not
  // carried over.
  ASSERT_EQ(::chmod(m_path.c_str(), 0644), 0);
  SaveSample();
  EXPECT_EQ(ModeOf(m_path), 0600);
  const std::string file = zvtest::ReadFileBytes(m_path);
  EXPECT_NE(file.find("\"caf\xc3\xa9\""), std::string::npos) << file;
  EXPECT_EQ(file.find("secret"), std::string::npos) << "flag-1 strings are not plain text";
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
    // Save creates a file beside the target, so a leftover would appear here as a second entry.
    EXPECT_EQ(entry.path().filename(), "plan.json");
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(CZVJsonSerializerTest, FileHasTheDocumentedLayout) {
  m_store.OpenSection(u"Tables", 1);
  m_store.OpenSection(u"Table0", 1);
  m_store.WriteInt(u"Selected", 1);
  m_store.WriteString(u"LineFeed", u"\r\n", 1);
  m_store.CloseSection();
  m_store.CloseSection();
  m_store.Save(m_path);
  // The comparison is exact, down to the final newline. Values stand in the order they were
  // written, a section shows only the members it has, and the flag-1 string becomes four hex
  // digits per UTF-16 unit: CR LF gives 000d and 000a.
  EXPECT_EQ(zvtest::ReadFileBytes(m_path), R"({
  "planFormat": 1,
  "settings": {
    "sections": {
      "Tables": {
        "sections": {
          "Table0": {
            "values": {
              "Selected": 1,
              "LineFeed": {
                "utf16": "000d000a"
              }
            }
          }
        }
      }
    }
  }
}
)");
}

TEST_F(CZVJsonSerializerTest, BadPlanFilesAreRefusedAndTheStoreKeepsItsContent) {
  SaveSample();
  // The good file has to load first, so the content the bad files must not disturb has itself come
  // through Load.
  m_store.Load(m_path);
  std::string deep = R"({"planFormat": 1, "settings": )";
  // Each round opens two braces, which the "}}" below closes again. The text is thus valid JSON,
  // and only its depth can be the reason to refuse it.
  for (int i = 0; i < 100; ++i) deep += R"({"sections": {"s": )";
  deep += "{}";
  for (int i = 0; i < 100; ++i) deep += "}}";
  deep += "}";
  // Byte positions count from 1. The second comma of the stray-comma row is byte 18, and the
  // cut-off text has 49 bytes, so its error lies at byte 50, one past the end. 2147483648 is one
  // more than a 32-bit signed integer holds, and "004" is not a full group of four digits.
  static const struct {
    const char* label;
    std::string text;
    std::string message;  // the part after the path
  } kRows[] = {
      {"empty file", "", "invalid JSON at byte 1: "},
      {"cut off", R"({"planFormat": 1, "settings": {"values": {"a": 1})",
       "invalid JSON at byte 50: "},
      {"stray comma", R"({"planFormat": 1,, "settings": {}})", "invalid JSON at byte 18: "},
      {"invalid UTF-8", "{\"planFormat\": 1, \"settings\": {\"values\": {\"a\": \"\xff\"}}}",
       "invalid JSON at byte 49: "},
      {"number beyond a double", R"({"planFormat": 1, "settings": {"values": {"a": 1e400}}})",
       "invalid JSON: number overflow parsing '1e400'"},
      {"not an object", "[1, 2]", "the plan is not a JSON object"},
      {"no format", R"({"settings": {}})", "not a plan file of format 1"},
      {"other format", R"({"planFormat": 2, "settings": {}})", "not a plan file of format 1"},
      {"no settings", R"({"planFormat": 1})", "the plan has no settings"},
      {"settings not a section", R"({"planFormat": 1, "settings": []})",
       "/settings is not a section (a JSON object)"},
      {"fraction", R"({"planFormat": 1, "settings": {"values": {"a": 1.5}}})",
       "/settings/values/a is neither an integer nor a string"},
      {"integer too large", R"({"planFormat": 1, "settings": {"values": {"a": 2147483648}}})",
       "/settings/values/a is neither an integer nor a string"},
      {"array value", R"({"planFormat": 1, "settings": {"values": {"a": [1]}}})",
       "/settings/values/a is neither an integer nor a string"},
      {"bad verbatim digits",
       R"({"planFormat": 1, "settings": {"values": {"a": {"utf16": "00zz"}}}})",
       "/settings/values/a is neither an integer nor a string"},
      {"verbatim cut off", R"({"planFormat": 1, "settings": {"values": {"a": {"utf16": "004"}}}})",
       "/settings/values/a is neither an integer nor a string"},
      {"section not an object", R"({"planFormat": 1, "settings": {"sections": {"T": 5}}})",
       "/settings/sections/T is not a section (a JSON object)"},
      {"unknown member", R"({"planFormat": 1, "settings": {"sections": {"T": {"x": 1}}}})",
       "/settings/sections/T/x is not part of a section"},
      {"nested too deeply", deep, "lies deeper than the sections may nest"},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.label);
    const std::string message = LoadError(row.text);
    // Searching backwards from position 0 can match only there, which makes this a test for the
    // prefix.
    EXPECT_EQ(message.rfind(m_path + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(row.message), std::string::npos) << message;
    // A raw 0xff fails the range whether char is signed (-1) or unsigned (255). The path is part
    // of the message, so it has to be printable ASCII as well.
    EXPECT_TRUE(std::all_of(message.begin(), message.end(), [](char c) {
      return c >= 0x20 && c <= 0x7e;
    })) << "bytes of the file reach the message as they are";
    // Checked after each row, so the failing label names the file that damaged the store.
    EXPECT_EQ(StoredName(), u"caf\u00e9");
  }
}

TEST_F(CZVJsonSerializerTest, MissingFilesAndFoldersAreReported) {
  const std::string missing = m_dir.File("none.json");
  try {
    m_store.Load(missing);
    // Without this a load that throws nothing would skip the catch block and pass unnoticed.
    ADD_FAILURE() << "loaded a missing file";
  } catch (const CZVPlanFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              missing + ": cannot open the plan file: No such file or directory");
  }
  // Neither "no" nor "such" exists, and Save is expected to report that and not create them.
  const std::string nowhere = m_dir.File("no/such/plan.json");
  try {
    m_store.Save(nowhere);
    ADD_FAILURE() << "saved into a missing folder";
  } catch (const CZVPlanFileError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(nowhere + ": cannot create a file beside", 0), 0u)
        << e.what();
  }
}

TEST_F(CZVJsonSerializerTest, LoadingClosesOpenSections) {
  SaveSample();
  // Left open on purpose: the listing and StoredName below work from the current section, so they
  // succeed only if Load went back to the root.
  m_store.OpenSection(u"Somewhere", 0);
  m_store.Load(m_path);
  EXPECT_EQ(*m_store.GetSubSections(), std::vector<std::u16string>{u"Common"});
  EXPECT_EQ(StoredName(), u"caf\u00e9");
}

// A raw-bytes value (a BLOB default, say) saved in the plan file comes back
// byte for byte, those above 0x7f and zero bytes included.
TEST_F(CZVJsonSerializerTest, RawBytesSurviveThePlanFile) {
  std::string allBytes;
  // The counter is an int because a one-byte type could never reach 256 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  // The length is passed explicitly, as the very first byte is zero and would end a C string.
  const CZVVariant saved(static_cast<const void*>(allBytes.data()), 256, 1);
  m_store.OpenSection(u"Default", 1);
  saved.Serialize(&m_store);
  m_store.CloseSection();
  m_store.Save(m_path);

  // A second, empty store, so the value can come only from the file.
  CZVJsonSerializer store;
  store.Load(m_path);
  store.OpenSection(u"Default", 0);
  CZVVariant loaded;
  loaded.UnSerialize(&store);
  store.CloseSection();
  // Stops the test before the next check would read 256 bytes from a shorter buffer.
  ASSERT_EQ(loaded.GetLength(), 256);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded.GetData()), 256), allBytes);
  EXPECT_EQ(loaded.GetType(), 1);
  EXPECT_TRUE(loaded == saved);
}

}  // namespace

namespace {

// Sections among few and many siblings (the store indexes many): a section
// opened afresh moves behind its siblings, one opened for reading keeps its
// place, values keep theirs when written again; all of it survives the file,
// and the file is what a JSON printer makes of the same document.
TEST(CZVJsonSerializerStoreTest, SiblingsKeepTheirOrderAndTheFileIsPrettyJson) {
  // No count may go below 3, since S2 is opened again further down.
  for (int count : {3, 17, 40}) {
    SCOPED_TRACE(count);
    zvtest::ZVTempDir dir;
    const std::string path = dir.File("plan.json");
    CZVJsonSerializer store;
    store.OpenSection(u"List", 1);
    std::vector<std::u16string> order;
    for (int i = 0; i < count; ++i) {
      const std::u16string name = u"S" + zv::Utf8ToUtf16(std::to_string(i));
      store.OpenSection(name, 1);
      store.WriteInt(u"N", i);
      // The tab, the quote and the accented letter test escaping in the name as well as in the
      // value; i % 2 alternates the two ways of storing a string.
      store.WriteString(u"Text\t\u00e9\"", u"line\nnext \u4e2d", i % 2);
      store.CloseSection();
      // S1 is held back because it is rewritten later: with three sections the expected order is
      // S0, S2, S1.
      if (i != 1) order.push_back(name);
    }
    order.push_back(u"S1");
    store.OpenSection(u"S1", 1);  // afresh: behind the others, the old values gone
    store.WriteInt(u"M", 100);
    store.CloseSection();
    store.OpenSection(u"S2", 0);  // for reading: stays, and takes a second value
    store.WriteInt(u"N", 200);
    store.WriteInt(u"M", 201);
    store.CloseSection();
    EXPECT_EQ(*store.GetSubSections(), order);
    store.CloseSection();
    store.Save(path);

    CZVJsonSerializer loaded;
    loaded.Load(path);
    loaded.OpenSection(u"List", 0);
    EXPECT_EQ(*loaded.GetSubSections(), order);
    loaded.OpenSection(u"S1", 0);
    // The fallback -1 shows that the N of 1 went away when S1 was opened afresh.
    EXPECT_EQ(loaded.ReadInt(u"N", -1), -1);
    EXPECT_EQ(loaded.ReadInt(u"M", -1), 100);
    loaded.CloseSection();
    loaded.OpenSection(u"S2", 0);
    EXPECT_EQ(loaded.ReadInt(u"N", -1), 200);
    EXPECT_EQ(loaded.ReadInt(u"M", -1), 201);
    // This string was written before S2 was opened a second time, so opening for reading must not
    // clear a section.
    EXPECT_EQ(loaded.ReadString(u"Text\t\u00e9\"", u"", 0), u"line\nnext \u4e2d");
    loaded.CloseSection();
    loaded.CloseSection();

    const std::string text = zvtest::ReadFileBytes(path);
    // ordered_json keeps members in file order, where the plain json type would sort them by name.
    // dump ends without a newline, so one is added.
    EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2) + "\n", text);
    // Written again after loading, the file is the same.
    const std::string again = dir.File("again.json");
    loaded.Save(again);
    // Equality also requires Load to keep the order of sections and the form in which each string
    // was stored.
    EXPECT_EQ(zvtest::ReadFileBytes(again), text);
  }
}

}  // namespace
