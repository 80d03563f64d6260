/*
 * Carves float blocks from shared chunks, counting live blocks so that a chunk's memory goes when
 * its last block is released.
 */
#include "tools/iqm/block_pool.h"

namespace iqm {

BlockPool::Block BlockPool::NewBlock() {
  if (carved_ == kBlocksPerChunk) {
    // Left uninitialised, so that its pages are taken only as they are written.
    chunks_.push_back(
        {std::unique_ptr<float[]>(new float[kBlocksPerChunk * ChannelColumn::kBlock]), 0});
    carved_ = 0;
  }
  Chunk& chunk = chunks_.back();
  ++chunk.live;
  // With carved_ at 3, the block starts at float 3 x 512 = 1536.
  return {chunk.values.get() + ChannelColumn::kBlock * carved_++, chunks_.size() - 1};
}

void BlockPool::Release(const Block& block) {
  Chunk& chunk = chunks_[block.chunk];
  if (--chunk.live > 0) return;
  // The emptied entry stays in chunks_, because blocks find their chunk by index.
  chunk.values.reset();
  if (block.chunk + 1 == chunks_.size()) carved_ = kBlocksPerChunk;  // the next block, a new chunk
}

void ChannelColumn::NewBlock(BlockPool& pool) {
  blocks_.push_back(pool.NewBlock());
  next_ = blocks_.back().values;
  end_ = next_ + kBlock;
}

void ChannelColumn::Release(size_t block, BlockPool& pool) {
  // Clear also visits blocks released earlier; counting one twice would free a chunk still in use.
  if (blocks_[block].values == nullptr) return;
  pool.Release(blocks_[block]);
  blocks_[block].values = nullptr;
}

void ChannelColumn::Clear(BlockPool& pool) {
  for (size_t b = 0; b < blocks_.size(); ++b) Release(b, pool);
  blocks_.clear();
  size_ = 0;
  next_ = end_ = nullptr;
}

}  // namespace iqm
