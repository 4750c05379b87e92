#pragma once
// The writes of this program's connections, told to a reader of the program's own that works
// in the background (the last-visit build), so that it can step aside: in the rollback journal
// a reader holds up every commit of the file until its read has ended.

#include <functional>

class TDbSession;

// Called on the writer's thread when a connection begins writing its file (begins true: the
// first write of its write transaction, or a write statement of its own) and when that write
// has ended (false). The hook must not use the connection. An empty hook removes it.
using TDbWriterHook = std::function<void(const TDbSession& writer, bool begins)>;
void SetDbWriterHook(TDbWriterHook hook);
