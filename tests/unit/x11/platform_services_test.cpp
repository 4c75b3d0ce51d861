/*
 * Checks two small services by their visible results: the show counter against Qt's
 * application-wide override cursor, and the text built from an argument vector.
 */
#include <gtest/gtest.h>

#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include "x11/linux_process.h"
#include "x11/cursor.h"

namespace tessal {
namespace {

TEST(X11Cursor, BlankWhileTheCounterIsBelowZero) {
  X11Cursor cursor;
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(cursor.ShowCursor(false), -1);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  EXPECT_EQ(cursor.ShowCursor(false), -2);
  // Two hides need two shows: this one only lifts -2 to -1, so the blank cursor must stay.
  EXPECT_EQ(cursor.ShowCursor(true), -1);
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);  // still below zero
  EXPECT_EQ(cursor.ShowCursor(true), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(LinuxProcess, ArgumentTextIsTheArgumentsJoinedByOneBlank) {
  char prog[] = "/usr/bin/tessal", a[] = "/p", b[] = "1234", c[] = "";
  // The count passed with each vector leaves out the closing null; the program's own name never
  // reaches the text.
  char* two[] = {prog, a, b, nullptr};
  EXPECT_EQ(LinuxProcess(3, two).ArgumentText(), "/p 1234");
  char* none[] = {prog, nullptr};
  EXPECT_EQ(LinuxProcess(1, none).ArgumentText(), "");
  // A single empty argument adds no blank, so it reads the same as none.
  char* empty[] = {prog, c, nullptr};
  EXPECT_EQ(LinuxProcess(2, empty).ArgumentText(), "");
}

}  // namespace
}  // namespace tessal
