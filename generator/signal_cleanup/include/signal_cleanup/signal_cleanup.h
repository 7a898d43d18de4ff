// The programs' cleanup of temporary files at a signal: once installed, SIGINT, SIGTERM and
// SIGHUP remove every temporary file of the process's outputs (files/output_file.h) and then end
// it with the usual status (the signal raised again with its default action). A signal the
// process ignores (nohup) or handles itself is left alone. The handlers are installed when the
// first temporary file is created, not before. After a SIGKILL a leftover ".pelmora-*.tmp" may
// stay; with random names it never stops a later output.
//
// For programs only (pelmora-gen, the window): a library must not take its host's signals, so
// the installed library holds none of this.
#pragma once

namespace pelmora {

// Makes the outputs of the process report their temporary files to the signal cleanup. Call it
// once at the start of main, before any output is opened.
void InstallSignalCleanup();

}  // namespace pelmora
