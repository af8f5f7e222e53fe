#include <gtest/gtest.h>
#include "channel/standard_codec.h"
using namespace fluzz::channel;
TEST(StandardCodec, Smoke) { EXPECT_EQ(StandardCodec::encodeMessage(EncodableValue()), std::vector<uint8_t>{0}); }
