/*
 * Answers open and save dialogs from lines of a file instead of asking anyone. Each call first
 * sends a line describing the request to the trace sink. It then reads line `next_` of the answers
 * file afresh and advances the counter whatever the outcome, so dialog n always takes line n.
 */
#include "ui/AnswerFileDialogs.h"

#include <QFile>

#include <cstdio>
#include <utility>

namespace r931 {
namespace {

void TraceToStandardError(const QString& line) {
  std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
  std::fflush(stderr);
}

// Line `number` of the file without its line end, or nothing.
std::optional<QString> ReadLine(const QString& path, std::size_t number) {
  // The whole file is read and split on '\n' at every call, and a trailing '\r' is dropped. A file
  // "a.json\n" splits into ["a.json", ""], so number 0 gives "a.json", 1 gives an empty line (a
  // cancel) and 2 gives nothing.
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  if (number >= static_cast<std::size_t>(lines.size())) return std::nullopt;
  QString line = lines[static_cast<qsizetype>(number)];
  if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return line;
}

}  // namespace

// An empty sink is replaced by the standard-error writer, so trace_ can always be called.
AnswerFileDialogs::AnswerFileDialogs(QString answersPath, TraceSink trace)
    : answersPath_(std::move(answersPath)),
      trace_(trace ? std::move(trace) : TraceSink(TraceToStandardError)) {}

std::optional<QString> AnswerFileDialogs::open(QWidget*, const QStringList& patterns,
                                               const QString& suffix) {
  return answer(FileDialogKind::Open, patterns, suffix);
}

std::optional<QString> AnswerFileDialogs::save(QWidget*, const QStringList& patterns,
                                               const QString& suffix) {
  return answer(FileDialogKind::Save, patterns, suffix);
}

std::optional<QString> AnswerFileDialogs::answer(FileDialogKind kind, const QStringList& patterns,
                                                 const QString& suffix) {
  const QString verb =
      kind == FileDialogKind::Open ? QStringLiteral("open") : QStringLiteral("save");
  trace_(QStringLiteral("test: file dialog: %1 %2 %3")
             .arg(verb, patterns.join(QLatin1Char(';')), suffix));
  // The counter advances even when the line is missing, so a cancelled dialog still uses up its
  // line number.
  const auto line = ReadLine(answersPath_, next_++);
  if (!line || line->isEmpty()) return std::nullopt;
  return line;
}

}  // namespace r931
