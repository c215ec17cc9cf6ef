#pragma once
// Starting a driver program: a separate, detached process started from an argument list, never through
// a shell. The new process is not tracked afterwards.

#include <QString>
#include <QStringList>

namespace tarvo::exchange {

// Starts `program` (a path; no search of PATH) with `arguments` as given, each one argument of its own.
// The process runs in a session of its own with stdin from /dev/null and is never left as a zombie.
// When the environment names a process group of this session in TARVO_PROCESS_GROUP (a test fixture
// does), the program joins that group instead, so that the fixture can end everything it caused at once.
// Returns false with a clear text in *error when the program is missing, not executable or cannot be
// started; *pid receives the new process id on success.
bool startProgram(const QString& program, const QStringList& arguments, QString* error = nullptr,
                  qint64* pid = nullptr);

// True while the process runs. A process that has ended but is not yet reaped (a zombie, which a
// started program may briefly be once its new parent owns it) counts as ended.
bool isProcessAlive(qint64 pid);

}  // namespace tarvo::exchange
