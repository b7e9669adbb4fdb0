#pragma once

// Runs the skin preview tool (R931_PREVIEW_TOOL, defined by the test targets
// that build it) and collects how it ended and what it said.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace r931::testing {

struct PreviewRun {
  int exitCode = -1;  // -1: it did not end within the limit
  QString errors;     // its standard error
};

#ifdef R931_PREVIEW_TOOL
inline PreviewRun RunPreviewTool(const QStringList& arguments) {
  QProcess process;
  process.setProgram(QStringLiteral(R931_PREVIEW_TOOL));
  process.setArguments(arguments);
  process.start();
  PreviewRun run;
  if (!process.waitForFinished(120000)) return run;  // a limit, never asserted on
  run.exitCode = process.exitCode();
  run.errors = QString::fromUtf8(process.readAllStandardError());
  return run;
}
#endif

}  // namespace r931::testing
