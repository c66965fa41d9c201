#pragma once

enum TLogMsgType { FatalMsg, ErrorMsg, WarningMsg, InfoMsg, DebugMsg, LogMsg, DumpMsg };
