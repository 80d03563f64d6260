#include "iqe/number_format.h"

#include <stdio.h>
#include <string.h>

// The writers' floats mostly take the inline path in number_format.h.  What arrives here is the
// rest: doubles from StreamPrintf's %f, and the floats outside the inline range.  A double that
// holds a float value is split by what a float can hold: v = m * 2^e with m < 2^24. Below 2^23
// the fraction is under 2^24 over at most 2^44 (anything under 2^-21 rounds to zero), so
// fraction * 10^6 fits in 64 bits and the six decimals come out exact with one multiply and one
// shift. Integer parts of 2^32 and above (at most 2^128) go through a small base-2^16 long
// division that needs only 32-bit arithmetic, so the same code is exact on x86-64, x86 and
// 32-bit Windows, none of which may have __int128.  Doubles that no float holds go to snprintf.

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

constexpr uint32_t kMillion = 1000000;

struct DoubleParts {
  bool negative;
  uint32_t biasedExponent;  // 0..2047
  uint64_t mantissa;        // the 52 stored bits
};

DoubleParts SplitDouble(double value) {
  uint64_t bits;
  memcpy(&bits, &value, sizeof bits);
  DoubleParts parts;
  parts.negative = (bits >> 63) != 0;
  parts.biasedExponent = static_cast<uint32_t>(bits >> 52) & 0x7ff;
  parts.mantissa = bits & ((uint64_t{1} << 52) - 1);
  return parts;
}

void WritePair(uint32_t twoDigits, char *out) { memcpy(out, kDigitPairs + 2 * twoDigits, 2); }

size_t CountDigits(uint32_t value) {
  size_t count = 1;
  while (value >= 10000) {
    value /= 10000;
    count += 4;
  }
  if (value >= 1000) return count + 3;
  if (value >= 100) return count + 2;
  if (value >= 10) return count + 1;
  return count;
}

// Writes all digits of value so that the last one lands just before end.
void WriteDigitsEndingAt(uint32_t value, char *end) {
  while (value >= 100) {
    end -= 2;
    WritePair(value % 100, end);
    value /= 100;
  }
  if (value >= 10) {
    WritePair(value, end - 2);
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

size_t WriteUnsigned(uint32_t value, char *out) {
  const size_t length = CountDigits(value);
  WriteDigitsEndingAt(value, out + length);
  return length;
}

// value < 10^6.  Multiplying by 2^32 / 10^4, rounded up, leaves value / 10^4 in the top 32 bits
// and the rest as a binary fraction in the low 32 bits, precise enough that each further
// multiply by 100 brings the next two digits up exactly: three multiplies instead of three
// divisions.
void WriteSixDigits(uint32_t value, char *out) {
  constexpr uint64_t kScale = (uint64_t{1} << 32) / 10000 + 1;
  uint64_t t = value * kScale;
  WritePair(static_cast<uint32_t>(t >> 32), out);
  t = static_cast<uint64_t>(static_cast<uint32_t>(t)) * 100;
  WritePair(static_cast<uint32_t>(t >> 32), out + 2);
  t = static_cast<uint64_t>(static_cast<uint32_t>(t)) * 100;
  WritePair(static_cast<uint32_t>(t >> 32), out + 4);
}

// Three digits at a time from the table; stores up to three bytes past the
// digits (kFormatSpill).
size_t WriteDecimal(uint32_t value, char *out) {
  if (value < 1000000) return WriteBelowMillion(value, out);
  size_t length;
  uint32_t millions = value / 1000000;
  if (millions < 1000) {
    length = WriteBelowThousand(millions, out);
  } else {
    const uint32_t billions = millions / 1000;
    out[0] = static_cast<char>('0' + billions);
    WriteThreeDigits(millions - billions * 1000, out + 1);
    length = 4;
  }
  const uint32_t rest = value % 1000000;
  const uint32_t thousands = rest / 1000;
  WriteThreeDigits(thousands, out + length);
  WriteThreeDigits(rest - thousands * 1000, out + length + 3);
  return length + 6;
}

void WriteFourDigits(uint32_t value, char *out) {
  WritePair(value / 100, out);
  WritePair(value % 100, out + 2);
}

// Writes the decimal digits of significand * 2^shift, a value of at least 2^32 and below 2^128.
size_t WriteShiftedInteger(uint32_t significand, uint32_t shift, char *out) {
  constexpr size_t kLimbCount = 9;  // 16 bits each; one spare so the top store stays in bounds
  uint32_t limbs[kLimbCount] = {};
  const uint64_t placed = static_cast<uint64_t>(significand) << (shift % 16);
  const size_t low = shift / 16;
  limbs[low] = static_cast<uint32_t>(placed) & 0xffff;
  limbs[low + 1] = static_cast<uint32_t>(placed >> 16) & 0xffff;
  limbs[low + 2] = static_cast<uint32_t>(placed >> 32);

  // Base-10^4 groups, least significant first; 2^128 has 39 digits.
  uint32_t groups[10];
  size_t groupCount = 0;
  size_t top = low + 2;
  while (top > 0 && limbs[top] == 0) --top;
  for (;;) {
    uint32_t remainder = 0;
    for (size_t i = top + 1; i-- > 0;) {
      const uint32_t current = (remainder << 16) | limbs[i];
      limbs[i] = current / 10000;
      remainder = current % 10000;
    }
    groups[groupCount++] = remainder;
    while (top > 0 && limbs[top] == 0) --top;
    if (top == 0 && limbs[0] == 0) break;
  }

  size_t length = WriteUnsigned(groups[groupCount - 1], out);
  for (size_t i = groupCount - 1; i-- > 0;) {
    WriteFourDigits(groups[i], out + length);
    length += 4;
  }
  return length;
}

// A double holds a float value exactly when its significand fits in 24 bits and its lowest set
// bit is no finer than the smallest float subnormal, 2^-149.
bool HoldsFloatValue(const DoubleParts &parts) {
  constexpr uint32_t kLowestBiased = 1023 - 149;  // 2^-149
  constexpr uint32_t kSubnormalBiased = 1023 - 126;
  constexpr uint32_t kHighestBiased = 1023 + 127;
  if (parts.biasedExponent < kLowestBiased || parts.biasedExponent > kHighestBiased) {
    return false;
  }
  uint32_t droppedBits = 52 - 23;
  if (parts.biasedExponent < kSubnormalBiased) {
    droppedBits += kSubnormalBiased - parts.biasedExponent;
  }
  return (parts.mantissa & ((uint64_t{1} << droppedBits) - 1)) == 0;
}

size_t WriteZero(bool negative, char *out) {
  const char *text = negative ? "-0.000000" : "0.000000";
  const size_t length = negative ? 9 : 8;
  memcpy(out, text, length);
  return length;
}

size_t WriteNonFinite(const DoubleParts &parts, char *out) {
  const char *text =
      parts.mantissa != 0 ? (parts.negative ? "-nan" : "nan") : (parts.negative ? "-inf" : "inf");
  const size_t length = parts.negative ? 4 : 3;
  memcpy(out, text, length);
  return length;
}

// value = significand * 2^-fractionBits with significand < 2^24 and fractionBits in [1, 44].
// Branch-free rounding: the digits of model data are noise, so a branch here mispredicts half
// the time.
size_t WriteWithFraction(uint32_t significand, uint32_t fractionBits, char *out) {
  const uint64_t wide = significand;
  uint32_t integer = static_cast<uint32_t>(wide >> fractionBits);
  const uint64_t fractionMask = (uint64_t{1} << fractionBits) - 1;
  const uint64_t scaled = (wide & fractionMask) * kMillion;
  uint32_t decimals = static_cast<uint32_t>(scaled >> fractionBits);
  const uint64_t rest = scaled & fractionMask;
  const uint64_t half = uint64_t{1} << (fractionBits - 1);
  decimals += static_cast<uint32_t>(rest > half) | (static_cast<uint32_t>(rest == half) & decimals);
  const uint32_t carry = static_cast<uint32_t>(decimals == kMillion);
  integer += carry;
  decimals -= carry * kMillion;
  const size_t length = WriteDecimal(integer, out);
  out[length] = '.';
  WriteSixDigits(decimals, out + length + 1);
  return length + 7;
}

size_t WriteFloatValue(const DoubleParts &parts, char *out) {
  // Power of two of the leading bit; values below 2^-21 (< 5e-7) print as zero.
  const int32_t leadingPower = static_cast<int32_t>(parts.biasedExponent) - 1023;
  if (leadingPower < -21) return WriteZero(parts.negative, out);

  out[0] = '-';
  size_t length = parts.negative ? 1 : 0;
  const uint32_t significand = static_cast<uint32_t>((parts.mantissa >> 29) | (uint32_t{1} << 23));
  if (leadingPower < 23) {
    return length +
           WriteWithFraction(significand, static_cast<uint32_t>(23 - leadingPower), out + length);
  }
  const uint32_t shift = static_cast<uint32_t>(leadingPower - 23);
  if (leadingPower < 32) {
    length += WriteUnsigned(significand << shift, out + length);
  } else {
    length += WriteShiftedInteger(significand, shift, out + length);
  }
  memcpy(out + length, ".000000", 7);
  return length + 7;
}

// The C library writes [-]digits, the locale's decimal point (possibly several bytes), then six
// digits. Rebuilding around the known layout yields '.' without consulting the locale, which
// another thread may be changing.
size_t WriteWithCLibrary(double value, char *out) {
  char text[kFixed6TextMax + 32];
  const int written = snprintf(text, sizeof text, "%f", value);
  if (written < 8 || static_cast<size_t>(written) >= sizeof text) return 0;
  const size_t textLength = static_cast<size_t>(written);
  size_t integerEnd = text[0] == '-' ? 1 : 0;
  while (text[integerEnd] >= '0' && text[integerEnd] <= '9') ++integerEnd;
  memcpy(out, text, integerEnd);
  out[integerEnd] = '.';
  memcpy(out + integerEnd + 1, text + textLength - 6, 6);
  return integerEnd + 7;
}

// The common case first: a float value whose magnitude lies in [2^-21, 2^23), where a float's
// 23 stored bits are all there is, so the double's lower 29 are zero.
bool IsOrdinaryFloatValue(const DoubleParts &parts) {
  constexpr uint32_t kLowestBiased = 1023 - 21;
  constexpr uint32_t kSpan = 21 + 23;
  constexpr uint64_t kBelowFloatPrecision = (uint64_t{1} << 29) - 1;
  return parts.biasedExponent - kLowestBiased < kSpan &&
         (parts.mantissa & kBelowFloatPrecision) == 0;
}

}  // namespace

// The string's closing NUL is the one byte more.
// clang-format off
const char kDigitTriples[1000 * 4 + 1] = {
    "000\0" "001\0" "002\0" "003\0" "004\0"
    "005\0" "006\0" "007\0" "008\0" "009\0"
    "010\0" "011\0" "012\0" "013\0" "014\0"
    "015\0" "016\0" "017\0" "018\0" "019\0"
    "020\0" "021\0" "022\0" "023\0" "024\0"
    "025\0" "026\0" "027\0" "028\0" "029\0"
    "030\0" "031\0" "032\0" "033\0" "034\0"
    "035\0" "036\0" "037\0" "038\0" "039\0"
    "040\0" "041\0" "042\0" "043\0" "044\0"
    "045\0" "046\0" "047\0" "048\0" "049\0"
    "050\0" "051\0" "052\0" "053\0" "054\0"
    "055\0" "056\0" "057\0" "058\0" "059\0"
    "060\0" "061\0" "062\0" "063\0" "064\0"
    "065\0" "066\0" "067\0" "068\0" "069\0"
    "070\0" "071\0" "072\0" "073\0" "074\0"
    "075\0" "076\0" "077\0" "078\0" "079\0"
    "080\0" "081\0" "082\0" "083\0" "084\0"
    "085\0" "086\0" "087\0" "088\0" "089\0"
    "090\0" "091\0" "092\0" "093\0" "094\0"
    "095\0" "096\0" "097\0" "098\0" "099\0"
    "100\0" "101\0" "102\0" "103\0" "104\0"
    "105\0" "106\0" "107\0" "108\0" "109\0"
    "110\0" "111\0" "112\0" "113\0" "114\0"
    "115\0" "116\0" "117\0" "118\0" "119\0"
    "120\0" "121\0" "122\0" "123\0" "124\0"
    "125\0" "126\0" "127\0" "128\0" "129\0"
    "130\0" "131\0" "132\0" "133\0" "134\0"
    "135\0" "136\0" "137\0" "138\0" "139\0"
    "140\0" "141\0" "142\0" "143\0" "144\0"
    "145\0" "146\0" "147\0" "148\0" "149\0"
    "150\0" "151\0" "152\0" "153\0" "154\0"
    "155\0" "156\0" "157\0" "158\0" "159\0"
    "160\0" "161\0" "162\0" "163\0" "164\0"
    "165\0" "166\0" "167\0" "168\0" "169\0"
    "170\0" "171\0" "172\0" "173\0" "174\0"
    "175\0" "176\0" "177\0" "178\0" "179\0"
    "180\0" "181\0" "182\0" "183\0" "184\0"
    "185\0" "186\0" "187\0" "188\0" "189\0"
    "190\0" "191\0" "192\0" "193\0" "194\0"
    "195\0" "196\0" "197\0" "198\0" "199\0"
    "200\0" "201\0" "202\0" "203\0" "204\0"
    "205\0" "206\0" "207\0" "208\0" "209\0"
    "210\0" "211\0" "212\0" "213\0" "214\0"
    "215\0" "216\0" "217\0" "218\0" "219\0"
    "220\0" "221\0" "222\0" "223\0" "224\0"
    "225\0" "226\0" "227\0" "228\0" "229\0"
    "230\0" "231\0" "232\0" "233\0" "234\0"
    "235\0" "236\0" "237\0" "238\0" "239\0"
    "240\0" "241\0" "242\0" "243\0" "244\0"
    "245\0" "246\0" "247\0" "248\0" "249\0"
    "250\0" "251\0" "252\0" "253\0" "254\0"
    "255\0" "256\0" "257\0" "258\0" "259\0"
    "260\0" "261\0" "262\0" "263\0" "264\0"
    "265\0" "266\0" "267\0" "268\0" "269\0"
    "270\0" "271\0" "272\0" "273\0" "274\0"
    "275\0" "276\0" "277\0" "278\0" "279\0"
    "280\0" "281\0" "282\0" "283\0" "284\0"
    "285\0" "286\0" "287\0" "288\0" "289\0"
    "290\0" "291\0" "292\0" "293\0" "294\0"
    "295\0" "296\0" "297\0" "298\0" "299\0"
    "300\0" "301\0" "302\0" "303\0" "304\0"
    "305\0" "306\0" "307\0" "308\0" "309\0"
    "310\0" "311\0" "312\0" "313\0" "314\0"
    "315\0" "316\0" "317\0" "318\0" "319\0"
    "320\0" "321\0" "322\0" "323\0" "324\0"
    "325\0" "326\0" "327\0" "328\0" "329\0"
    "330\0" "331\0" "332\0" "333\0" "334\0"
    "335\0" "336\0" "337\0" "338\0" "339\0"
    "340\0" "341\0" "342\0" "343\0" "344\0"
    "345\0" "346\0" "347\0" "348\0" "349\0"
    "350\0" "351\0" "352\0" "353\0" "354\0"
    "355\0" "356\0" "357\0" "358\0" "359\0"
    "360\0" "361\0" "362\0" "363\0" "364\0"
    "365\0" "366\0" "367\0" "368\0" "369\0"
    "370\0" "371\0" "372\0" "373\0" "374\0"
    "375\0" "376\0" "377\0" "378\0" "379\0"
    "380\0" "381\0" "382\0" "383\0" "384\0"
    "385\0" "386\0" "387\0" "388\0" "389\0"
    "390\0" "391\0" "392\0" "393\0" "394\0"
    "395\0" "396\0" "397\0" "398\0" "399\0"
    "400\0" "401\0" "402\0" "403\0" "404\0"
    "405\0" "406\0" "407\0" "408\0" "409\0"
    "410\0" "411\0" "412\0" "413\0" "414\0"
    "415\0" "416\0" "417\0" "418\0" "419\0"
    "420\0" "421\0" "422\0" "423\0" "424\0"
    "425\0" "426\0" "427\0" "428\0" "429\0"
    "430\0" "431\0" "432\0" "433\0" "434\0"
    "435\0" "436\0" "437\0" "438\0" "439\0"
    "440\0" "441\0" "442\0" "443\0" "444\0"
    "445\0" "446\0" "447\0" "448\0" "449\0"
    "450\0" "451\0" "452\0" "453\0" "454\0"
    "455\0" "456\0" "457\0" "458\0" "459\0"
    "460\0" "461\0" "462\0" "463\0" "464\0"
    "465\0" "466\0" "467\0" "468\0" "469\0"
    "470\0" "471\0" "472\0" "473\0" "474\0"
    "475\0" "476\0" "477\0" "478\0" "479\0"
    "480\0" "481\0" "482\0" "483\0" "484\0"
    "485\0" "486\0" "487\0" "488\0" "489\0"
    "490\0" "491\0" "492\0" "493\0" "494\0"
    "495\0" "496\0" "497\0" "498\0" "499\0"
    "500\0" "501\0" "502\0" "503\0" "504\0"
    "505\0" "506\0" "507\0" "508\0" "509\0"
    "510\0" "511\0" "512\0" "513\0" "514\0"
    "515\0" "516\0" "517\0" "518\0" "519\0"
    "520\0" "521\0" "522\0" "523\0" "524\0"
    "525\0" "526\0" "527\0" "528\0" "529\0"
    "530\0" "531\0" "532\0" "533\0" "534\0"
    "535\0" "536\0" "537\0" "538\0" "539\0"
    "540\0" "541\0" "542\0" "543\0" "544\0"
    "545\0" "546\0" "547\0" "548\0" "549\0"
    "550\0" "551\0" "552\0" "553\0" "554\0"
    "555\0" "556\0" "557\0" "558\0" "559\0"
    "560\0" "561\0" "562\0" "563\0" "564\0"
    "565\0" "566\0" "567\0" "568\0" "569\0"
    "570\0" "571\0" "572\0" "573\0" "574\0"
    "575\0" "576\0" "577\0" "578\0" "579\0"
    "580\0" "581\0" "582\0" "583\0" "584\0"
    "585\0" "586\0" "587\0" "588\0" "589\0"
    "590\0" "591\0" "592\0" "593\0" "594\0"
    "595\0" "596\0" "597\0" "598\0" "599\0"
    "600\0" "601\0" "602\0" "603\0" "604\0"
    "605\0" "606\0" "607\0" "608\0" "609\0"
    "610\0" "611\0" "612\0" "613\0" "614\0"
    "615\0" "616\0" "617\0" "618\0" "619\0"
    "620\0" "621\0" "622\0" "623\0" "624\0"
    "625\0" "626\0" "627\0" "628\0" "629\0"
    "630\0" "631\0" "632\0" "633\0" "634\0"
    "635\0" "636\0" "637\0" "638\0" "639\0"
    "640\0" "641\0" "642\0" "643\0" "644\0"
    "645\0" "646\0" "647\0" "648\0" "649\0"
    "650\0" "651\0" "652\0" "653\0" "654\0"
    "655\0" "656\0" "657\0" "658\0" "659\0"
    "660\0" "661\0" "662\0" "663\0" "664\0"
    "665\0" "666\0" "667\0" "668\0" "669\0"
    "670\0" "671\0" "672\0" "673\0" "674\0"
    "675\0" "676\0" "677\0" "678\0" "679\0"
    "680\0" "681\0" "682\0" "683\0" "684\0"
    "685\0" "686\0" "687\0" "688\0" "689\0"
    "690\0" "691\0" "692\0" "693\0" "694\0"
    "695\0" "696\0" "697\0" "698\0" "699\0"
    "700\0" "701\0" "702\0" "703\0" "704\0"
    "705\0" "706\0" "707\0" "708\0" "709\0"
    "710\0" "711\0" "712\0" "713\0" "714\0"
    "715\0" "716\0" "717\0" "718\0" "719\0"
    "720\0" "721\0" "722\0" "723\0" "724\0"
    "725\0" "726\0" "727\0" "728\0" "729\0"
    "730\0" "731\0" "732\0" "733\0" "734\0"
    "735\0" "736\0" "737\0" "738\0" "739\0"
    "740\0" "741\0" "742\0" "743\0" "744\0"
    "745\0" "746\0" "747\0" "748\0" "749\0"
    "750\0" "751\0" "752\0" "753\0" "754\0"
    "755\0" "756\0" "757\0" "758\0" "759\0"
    "760\0" "761\0" "762\0" "763\0" "764\0"
    "765\0" "766\0" "767\0" "768\0" "769\0"
    "770\0" "771\0" "772\0" "773\0" "774\0"
    "775\0" "776\0" "777\0" "778\0" "779\0"
    "780\0" "781\0" "782\0" "783\0" "784\0"
    "785\0" "786\0" "787\0" "788\0" "789\0"
    "790\0" "791\0" "792\0" "793\0" "794\0"
    "795\0" "796\0" "797\0" "798\0" "799\0"
    "800\0" "801\0" "802\0" "803\0" "804\0"
    "805\0" "806\0" "807\0" "808\0" "809\0"
    "810\0" "811\0" "812\0" "813\0" "814\0"
    "815\0" "816\0" "817\0" "818\0" "819\0"
    "820\0" "821\0" "822\0" "823\0" "824\0"
    "825\0" "826\0" "827\0" "828\0" "829\0"
    "830\0" "831\0" "832\0" "833\0" "834\0"
    "835\0" "836\0" "837\0" "838\0" "839\0"
    "840\0" "841\0" "842\0" "843\0" "844\0"
    "845\0" "846\0" "847\0" "848\0" "849\0"
    "850\0" "851\0" "852\0" "853\0" "854\0"
    "855\0" "856\0" "857\0" "858\0" "859\0"
    "860\0" "861\0" "862\0" "863\0" "864\0"
    "865\0" "866\0" "867\0" "868\0" "869\0"
    "870\0" "871\0" "872\0" "873\0" "874\0"
    "875\0" "876\0" "877\0" "878\0" "879\0"
    "880\0" "881\0" "882\0" "883\0" "884\0"
    "885\0" "886\0" "887\0" "888\0" "889\0"
    "890\0" "891\0" "892\0" "893\0" "894\0"
    "895\0" "896\0" "897\0" "898\0" "899\0"
    "900\0" "901\0" "902\0" "903\0" "904\0"
    "905\0" "906\0" "907\0" "908\0" "909\0"
    "910\0" "911\0" "912\0" "913\0" "914\0"
    "915\0" "916\0" "917\0" "918\0" "919\0"
    "920\0" "921\0" "922\0" "923\0" "924\0"
    "925\0" "926\0" "927\0" "928\0" "929\0"
    "930\0" "931\0" "932\0" "933\0" "934\0"
    "935\0" "936\0" "937\0" "938\0" "939\0"
    "940\0" "941\0" "942\0" "943\0" "944\0"
    "945\0" "946\0" "947\0" "948\0" "949\0"
    "950\0" "951\0" "952\0" "953\0" "954\0"
    "955\0" "956\0" "957\0" "958\0" "959\0"
    "960\0" "961\0" "962\0" "963\0" "964\0"
    "965\0" "966\0" "967\0" "968\0" "969\0"
    "970\0" "971\0" "972\0" "973\0" "974\0"
    "975\0" "976\0" "977\0" "978\0" "979\0"
    "980\0" "981\0" "982\0" "983\0" "984\0"
    "985\0" "986\0" "987\0" "988\0" "989\0"
    "990\0" "991\0" "992\0" "993\0" "994\0"
    "995\0" "996\0" "997\0" "998\0" "999\0"
};
// clang-format on

namespace {

constexpr LeadingDigitTable BuildLeadingDigits() {
  LeadingDigitTable table{};
  for (uint32_t value = 0; value < 1000; ++value) {
    char *entry = table.bytes + 4 * value;
    const uint32_t length = value < 10 ? 1 : value < 100 ? 2 : 3;
    uint32_t rest = value;
    for (uint32_t i = length; i-- > 0; rest /= 10) entry[i] = static_cast<char>('0' + rest % 10);
    entry[3] = static_cast<char>(length);
  }
  return table;
}

}  // namespace

constexpr LeadingDigitTable kLeadingDigits = BuildLeadingDigits();

size_t FormatFixed6(double value, char *out) {
  const DoubleParts parts = SplitDouble(value);
  if (IsOrdinaryFloatValue(parts)) return WriteFloatValue(parts, out);
  if (parts.biasedExponent == 0x7ff) return WriteNonFinite(parts, out);
  if (parts.biasedExponent == 0 && parts.mantissa == 0) return WriteZero(parts.negative, out);
  if (HoldsFloatValue(parts)) return WriteFloatValue(parts, out);
  return WriteWithCLibrary(value, out);
}

size_t FormatRareFloatFixed6(uint32_t bits, char *out) {
  float value;
  memcpy(&value, &bits, sizeof value);
  return FormatFixed6(value, out);
}

size_t FormatInt32(int32_t value, char *out) {
  if (value >= 0) return WriteDecimal(static_cast<uint32_t>(value), out);
  out[0] = '-';
  // Negating in unsigned arithmetic keeps INT32_MIN defined.
  return 1 + WriteDecimal(0u - static_cast<uint32_t>(value), out + 1);
}
