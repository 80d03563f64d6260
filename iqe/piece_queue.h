// Pieces sent one behind their formatting, so that the host never reads text
// whose stores are still on their way to the cache.
//
// The host's WriteText measures each piece with strlen, whose wide loads
// cannot be served from the many narrow stores that have just laid the piece
// out; the load then waits for every one of them to reach the cache.  A queue
// holds back the piece it was last given and hands it to WriteText only once
// the next one has been formatted, when those stores are done.  The host sees
// the same pieces, the same bytes and the same calls, in the same order; only
// the last piece waits for SendQueuedPiece.  The reference build, which
// leaves the formatting to the C library, sends each piece at once through
// WritePiece.
#pragma once

#include <stddef.h>

#include "iqe/host_tables.h"
#include "iqe/piece_format.h"

// Room for the longest piece a queue of the writers holds: a pose line, twelve
// floats of up to 47 characters each.
constexpr size_t kQueuedPieceRoom = 640;

// The two buffers a queue formats into, alternately; the caller's, apart
// from the queue itself.
struct PieceQueueBuffers {
  char room[2][kQueuedPieceRoom];
};

// The host sees the buffers' addresses, never the queue's: so the compiler
// may keep the queue in registers across the host's calls instead of
// reading it back from memory after each one.  The stream's handle and the
// host's WriteText are taken once, at the start; both stay the same for an
// export.
struct PieceQueue {
  HostStream *out;
  void *handle;
  int32_t(VXM_CALL *writeText)(void *stream, const char *text, int32_t flag);
  const char *pending;  // null, a format sent as it is, or one of the buffers
  char *next;           // the buffer the next formatted piece goes to
  char *other;
};

IQE_ALWAYS_INLINE void StartPieceQueue(PieceQueue *queue, HostStream *out,
                                       PieceQueueBuffers *buffers) {
  queue->out = out;
  queue->handle = out->handle;
  queue->writeText = pluginApi->WriteText;
  queue->pending = nullptr;
  queue->next = buffers->room[0];
  queue->other = buffers->room[1];
}

// Sends the piece held back, if any.
IQE_ALWAYS_INLINE void SendQueuedPiece(PieceQueue *queue) {
  if (queue->pending != nullptr) queue->writeText(queue->handle, queue->pending, kWriteTextFlag);
  queue->pending = nullptr;
}

// WritePiece<Format>(out, values...), one piece late.  Formats with %s are
// not queued: their length has no fixed bound.
template <const char *Format, typename... Values>
IQE_ALWAYS_INLINE void QueuePiece(PieceQueue *queue, const Values &...values) {
#if defined(KESTROVE_REFERENCE_PRINTF)
  WritePiece<Format>(queue->out, values...);
#else
  const char *piece = Format;
  if constexpr (PieceConversionCount(Format) != 0) {
    static_assert(kPieceRoom<Format> <= kQueuedPieceRoom, "a piece too long for the queue");
    char *buffer = queue->next;
    FormatPiece<Format>(buffer, values...);
    queue->next = queue->other;
    queue->other = buffer;
    piece = buffer;
  }
  SendQueuedPiece(queue);
  queue->pending = piece;
#endif
}
