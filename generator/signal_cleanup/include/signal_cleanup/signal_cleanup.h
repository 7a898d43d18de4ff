// The programs' cleanup of temporary files at a signal: once installed, every signal whose
// default action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1,
// SIGUSR2, SIGVTALRM, SIGPROF) removes every temporary file of the process's outputs
// (files/output_file.h) and then ends it with the usual status (the signal raised again with
// its default action). SIGPIPE and SIGXFSZ are ignored, so that a write into a closed pipe or
// past a file-size limit fails as an ordinary error with its message. A signal the process
// ignores (nohup) or handles itself is left alone. The handlers are installed when the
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
