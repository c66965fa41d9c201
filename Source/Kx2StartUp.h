#pragma once

// The program's start-up, as main() runs it once the application object exists: the
// process-wide services, the login, the main window in its connection mode and the message
// loop while the main window's start-up succeeded. Returns the process's exit code.
int Kx2StartUp();
