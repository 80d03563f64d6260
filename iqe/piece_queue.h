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

struct PieceQueue {
  HostStream *out;
  const char *pending;  // null, a format sent as it is, or one of the buffers
  int next;             // the buffer the next formatted piece goes to
  char buffers[2][kQueuedPieceRoom];
};

IQE_ALWAYS_INLINE void StartPieceQueue(PieceQueue *queue, HostStream *out) {
  queue->out = out;
  queue->pending = nullptr;
  queue->next = 0;
}

// Sends the piece held back, if any.
IQE_ALWAYS_INLINE void SendQueuedPiece(PieceQueue *queue) {
  if (queue->pending != nullptr)
    pluginApi->WriteText(queue->out->handle, queue->pending, kWriteTextFlag);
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
    char *buffer = queue->buffers[queue->next];
    FormatPiece<Format>(buffer, values...);
    queue->next ^= 1;
    piece = buffer;
  }
  SendQueuedPiece(queue);
  queue->pending = piece;
#endif
}
