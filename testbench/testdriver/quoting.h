#pragma once
// Texts in the test driver's script and log: a quoted text is "..." with \\ \" \r \n \t \0 and \xHH
// escapes, so blanks, line ends and NULs stay visible on one line.

#include <QString>
#include <QStringList>

#include <optional>

namespace tarvo::testdriver {

QString quoteText(const QString& text);

// Splits a line into words; a word in double quotes may hold blanks and escapes and comes back unquoted.
// nullopt with *error for an unterminated quote or a bad escape.
std::optional<QStringList> splitWords(const QString& line, QString* error = nullptr);

}  // namespace tarvo::testdriver
