// The display mode's option table against everything else that lists the options: its
// description for XScreenSaver's dialog, the man page (synopsis and entries) and the
// README's table. A new option, a renamed one or a changed range shows here until every
// list says the same.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamReader>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "displaymode/mode_options.h"

namespace tessal {
namespace {

using Kind = ModeOption::Kind;

QString SourceFile(const char* path) {
  QFile f(qEnvironmentVariable("TESSAL_SOURCE_DIR") + "/" + path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

std::string Spelled(const ModeOption& o) { return std::string(o.name) + " " + o.value; }

std::vector<std::string> TableSpelled() {
  std::vector<std::string> out;
  for (const ModeOption& o : ModeOptionTable()) out.push_back(Spelled(o));
  return out;
}

// Roff markup to plain words: no macro, no quotes, no font changes, '\-' a dash, and the
// choices of a value written "a|b|c".
std::string Plain(QString line) {
  line.remove(QRegularExpression("^\\.[A-Z]+ ?"));
  line.remove('"').remove("\\fI").remove("\\fP").remove("\\fB").replace("\\-", "-");
  line = line.simplified();
  line.replace(" | ", "|");
  return line.toStdString();
}

TEST(ModeOptionTable, EachRowIsWhole) {
  for (const ModeOption& o : ModeOptionTable()) {
    const std::string help = o.help;
    if (o.kind == Kind::Number) {
      EXPECT_LE(o.low, o.high) << o.name;
      EXPECT_NE(std::string(o.range).find(std::to_string(o.high)), std::string::npos) << o.name;
      EXPECT_NE(help.find(o.range), std::string::npos) << o.name;
      EXPECT_TRUE(o.store) << o.name;
    } else if (o.kind == Kind::Choice) {
      EXPECT_TRUE(o.store) << o.name;
    } else {
      EXPECT_TRUE(o.storeText) << o.name;
    }
    EXPECT_NE(ModeUsage().find("  " + Spelled(o) + " "), std::string::npos) << o.name;
  }
}

// Every option has a control, every control writes an option of the table, and a select
// offers each choice.
TEST(ModeOptionTable, TheDescriptionHasAControlForEachOption) {
  const QString text = SourceFile("data/tessal-mode.xml");
  ASSERT_FALSE(text.isEmpty());
  QXmlStreamReader xml(text);
  std::map<std::string, std::set<std::string>> written;  // option: values of a select
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QString element = xml.name().toString();
    const QString arg = xml.attributes().value(element == "option" ? "arg-set" : "arg").toString();
    if (arg.isEmpty() || element == "command") continue;
    const QStringList words = arg.split(' ', Qt::SkipEmptyParts);
    const std::string name = words[0].toStdString();
    written[name];
    if (element == "option") written[name].insert(words.value(1).toStdString());
    if (element == "number") {
      for (const ModeOption& o : ModeOptionTable()) {
        if (name != o.name) continue;
        EXPECT_GE(xml.attributes().value("low").toInt(), o.low) << name;
        EXPECT_LE(xml.attributes().value("high").toInt(), o.high) << name;
      }
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  std::set<std::string> table;
  for (const ModeOption& o : ModeOptionTable()) {
    table.insert(o.name);
    ASSERT_TRUE(written.count(o.name)) << o.name << " has no control";
    if (o.kind == Kind::Choice) {
      std::set<std::string> choices;
      for (const QString& c : QString(o.value).split('|')) choices.insert(c.toStdString());
      EXPECT_EQ(written[o.name], choices) << o.name;
    }
  }
  for (const auto& [name, values] : written) EXPECT_TRUE(table.count(name)) << name;
}

TEST(ModeOptionTable, TheManPageListsEachOptionTwice) {
  const QStringList lines = SourceFile("data/tessal.1").split('\n');
  ASSERT_GT(lines.size(), 1);
  // The synopsis: the tessal-mode line's bracketed options, in the table's order.
  const int synopsis = static_cast<int>(lines.indexOf(".B tessal-mode"));
  ASSERT_GE(synopsis, 0);
  QString words;
  for (int i = synopsis + 1; i < lines.size() && !lines[i].startsWith(".SH"); ++i)
    words += " " + QString::fromStdString(Plain(lines[i]));
  std::vector<std::string> bracketed;
  const QString flat = QString::fromStdString(Plain(words));
  auto it = QRegularExpression("\\[ ([^\\]]+) \\]").globalMatch(flat);
  while (it.hasNext()) bracketed.push_back(it.next().captured(1).toStdString());
  std::vector<std::string> expected = {"-window-id ID|-root"};
  for (const std::string& s : TableSpelled()) expected.push_back(s);
  EXPECT_EQ(bracketed, expected);

  // The entries of the tessal-mode part: each option's heading, its range in the text.
  const int part = static_cast<int>(lines.indexOf(".SS tessal-mode"));
  ASSERT_GE(part, 0);
  std::vector<std::string> entries;
  std::map<std::string, std::string> body;
  for (int i = part; i + 1 < lines.size() && !lines[i].startsWith(".SH"); ++i) {
    if (lines[i] != ".TP") continue;
    const std::string heading = Plain(lines[i + 1]);
    if (heading == "-window-id ID" || heading == "-root" || heading == "-help") continue;
    entries.push_back(heading);
    for (int j = i + 2; j < lines.size() && !lines[j].startsWith(".TP") &&
                        !lines[j].startsWith(".PP") && !lines[j].startsWith(".SH");
         ++j)
    {
      // Two appends, not " " + text: GCC 12 at -O3 sees a false overlap in the latter.
      body[heading] += ' ';
      body[heading] += Plain(lines[j]);
    }
  }
  EXPECT_EQ(entries, TableSpelled());
  for (const ModeOption& o : ModeOptionTable()) {
    if (o.kind == Kind::Number) {
      EXPECT_NE(body[Spelled(o)].find(o.range), std::string::npos) << body[Spelled(o)];
    }
  }
}

TEST(ModeOptionTable, TheReadmeTableHasARowForEachOption) {
  const QStringList lines = SourceFile("README.md").split('\n');
  const int head = static_cast<int>(lines.indexOf("| Option | What it sets |"));
  ASSERT_GE(head, 0);
  std::vector<std::string> rows;
  std::map<std::string, std::string> says;
  for (int i = head + 2; i < lines.size() && lines[i].startsWith('|'); ++i) {
    QString row = lines[i];
    row.replace("\\|", "\x01");
    const QStringList cells = row.split('|');
    ASSERT_GE(cells.size(), 3) << lines[i].toStdString();
    const std::string option = cells[1].trimmed().remove('`').replace('\x01', '|').toStdString();
    rows.push_back(option);
    says[option] = cells[2].toStdString();
  }
  EXPECT_EQ(rows, TableSpelled());
  for (const ModeOption& o : ModeOptionTable()) {
    if (o.kind == Kind::Number) {
      EXPECT_NE(says[Spelled(o)].find(o.range), std::string::npos) << o.name;
    }
  }
}

}  // namespace
}  // namespace tessal
