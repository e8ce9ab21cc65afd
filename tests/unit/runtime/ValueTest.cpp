/*
 * Pins how a Value turns into text, compares and counts as true or false, from plain numbers up to
 * nested arrays and tuples. Objects are built on the stack or owned by a local vector, and a Value
 * only points at them, so each object must outlive the values and containers that refer to it.
 * Expected texts are compared whole, so a change in number format, quoting or brackets fails here.
 */
#include "runtime/objects/ArrayObject.h"
#include "runtime/objects/StringObject.h"
#include "runtime/objects/TupleObject.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <limits>

using namespace vesk;

// Six significant digits are kept, and ".0" is added only when the text has neither a point nor an
// exponent: 1e5 prints as 100000 and becomes 100000.0, while 1e+06 already reads as a float.
TEST(ValueText, FloatsAlwaysReadAsFloats) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{3.0, "3.0"},     {2.5, "2.5"},        {1.0 / 3.0, "0.333333"}, {1e5, "100000.0"},
                 {1e6, "1e+06"},   {123456789.0, "1.23457e+08"}, {1e-5, "1e-05"}, {0.1 + 0.2, "0.3"},
                 {-0.0, "-0.0"},   {1e21, "1e+21"},     {-1e-7, "-1e-07"},       {5.0, "5.0"}};
    for (const Case& c : cases) EXPECT_EQ(Value::fromFloat(c.value).toString(), c.text) << c.value;
    EXPECT_EQ(Value::fromFloat(std::nan("")).toString(), "nan");
    // A NaN loses its sign, while zero and infinity keep theirs.
    EXPECT_EQ(Value::fromFloat(-std::nan("")).toString(), "nan");
    EXPECT_EQ(Value::fromFloat(INFINITY).toString(), "inf");
    EXPECT_EQ(Value::fromFloat(-INFINITY).toString(), "-inf");
}

// Float text is printf's %g (then ".0" when it reads as an integer): checked against the C
// library over rounding edges (six digits rounding up to seven, halves, the switch to
// exponents at 1e-5 and 1e6, subnormals) and a spread of values from every bit range.
TEST(ValueText, FloatsReadAsPrintfWouldWriteThem) {
    auto printed = [](double value) {
        char buffer[64];
        int n = std::snprintf(buffer, sizeof buffer, "%g", value);
        std::string text(buffer, size_t(n));
        if (text.find_first_of(".eE") == std::string::npos) text += ".0";
        return text;
    };
    std::vector<double> values = {0.0,       -0.0,     0.5,       999999.4, 999999.5, 9999995.0, 123456.5,
                                  1234565.0, 0.0001,   0.00001,   9.99999e-5, 9.999995e-5, 1e300, 1.7976931348623157e308,
                                  5e-324,    2.2250738585072014e-308, 0.000123456789, -2.5, 1e15, 1e16, 4.35};
    // The xorshift state must start nonzero, since zero would only ever produce zero. A fixed
    // start makes a failing value come up again on the next run.
    uint64_t bits = 0x9E3779B97F4A7C15u;
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Infinities and NaNs stay out because the reference would turn "inf" into "inf.0": it has
        // no point and no e.
        if (std::isfinite(value)) values.push_back(value);
        // Gives values of everyday size: a whole number within plus or minus 1000000000 over a
        // divisor from 1 to 1048576. The added 1 keeps the divisor from being zero.
        values.push_back(double(int64_t(bits % 2000000001) - 1000000000) / double(1 + (bits >> 44)));
    }
    for (double value : values) EXPECT_EQ(Value::fromFloat(value).toString(), printed(value)) << value;
}

TEST(ValueText, ScalarsAndNull) {
    EXPECT_EQ(Value::fromInt(0).toString(), "0");
    // The smallest integer has no positive counterpart in 64 bits, so its digits cannot come from
    // simply negating it.
    EXPECT_EQ(Value::fromInt(std::numeric_limits<int64_t>::min()).toString(), "-9223372036854775808");
    EXPECT_EQ(Value().toString(), "null");
    EXPECT_EQ(Value::fromBool(true).toString(), "true");
    // An Object tag with a null pointer must behave like null, so the pointer has to be checked
    // before it is followed.
    Value nullObject;
    nullObject.tag = ValueType::Object;
    nullObject.object = nullptr;
    EXPECT_EQ(nullObject.toString(), "null");
    EXPECT_FALSE(nullObject.isTruthy());
}

TEST(ValueEquality, CrossTagRules) {
    EXPECT_TRUE(Value::fromInt(1) == Value::fromFloat(1.0));
    EXPECT_TRUE(Value::fromFloat(1.0) == Value::fromInt(1));
    // 2^53 + 1 has no exact double and rounds to 2^53, so equality here means the integer was
    // converted to a double first.
    EXPECT_TRUE(Value::fromInt((int64_t(1) << 53) + 1) == Value::fromFloat(double(int64_t(1) << 53)));
    EXPECT_FALSE(Value::fromBool(true) == Value::fromInt(1));
    EXPECT_FALSE(Value() == Value::fromInt(0));
    EXPECT_TRUE(Value() == Value());
    EXPECT_FALSE(Value::fromFloat(std::nan("")) == Value::fromFloat(std::nan("")));
    EXPECT_TRUE(Value::fromFloat(0.0) == Value::fromFloat(-0.0));
}

TEST(ValueEquality, TuplesByContentArraysByIdentity) {
    StringObject text("x");
    TupleObject inner1({Value::fromInt(1), Value::fromInt(2)});
    TupleObject inner2({Value::fromInt(1), Value::fromInt(2)});
    // The inner tuples are separate objects with equal contents, so a and b are equal only if the
    // comparison goes down into nested tuples.
    TupleObject a({Value(&inner1), Value(&text)});
    TupleObject b({Value(&inner2), Value(&text)});
    TupleObject shorter({Value(&inner1)});
    EXPECT_TRUE(Value(&a) == Value(&b));
    EXPECT_FALSE(Value(&a) == Value(&shorter));
    ArrayObject x({Value::fromInt(1)}), y({Value::fromInt(1)});
    EXPECT_FALSE(Value(&x) == Value(&y));
    EXPECT_TRUE(Value(&x) == Value(&x));
    TupleObject asTuple({Value::fromInt(1)});
    EXPECT_FALSE(Value(&x) == Value(&asTuple));
}

TEST(ValueTruth, Table) {
    StringObject empty(""), zero("0");
    EXPECT_FALSE(Value(&empty).isTruthy());
    EXPECT_TRUE(Value(&zero).isTruthy());
    EXPECT_FALSE(Value::fromInt(0).isTruthy());
    EXPECT_TRUE(Value::fromInt(-1).isTruthy());
    EXPECT_FALSE(Value::fromFloat(-0.0).isTruthy());
    // NaN is truthy because it differs from zero, and -0.0 is falsy because it equals zero.
    EXPECT_TRUE(Value::fromFloat(std::nan("")).isTruthy());
    ArrayObject array;
    EXPECT_TRUE(Value(&array).isTruthy());
}

TEST(ValueString, AsStringNeverConverts) {
    StringObject text("abc");
    // Comparing addresses shows that the object's own string is returned, not a copy.
    EXPECT_EQ(&Value(&text).asString(), &text.text());
    EXPECT_EQ(Value::fromInt(5).asString(), "");
}

TEST(CompositeText, NestingQuotingAndCycles) {
    StringObject a("a"), quote("say \"hi\"");
    ArrayObject inner({Value::fromInt(1), Value::fromInt(2)});
    TupleObject pair({Value::fromInt(1), Value(&a)});
    ArrayObject outer({Value::fromInt(1), Value(&a), Value::fromFloat(2.0), Value(), Value::fromBool(true), Value(&inner),
                       Value(&pair), Value(&quote)});
    // Strings get quotes inside a container, but quotes within them are not escaped, so the text
    // cannot be reliably parsed back.
    EXPECT_EQ(outer.toString(), "[1, \"a\", 2.0, null, true, [1, 2], (1, \"a\"), \"say \"hi\"\"]");
    TupleObject one({Value::fromInt(1)}), none(std::vector<Value>{});
    EXPECT_EQ(one.toString(), "(1)");
    EXPECT_EQ(none.toString(), "()");
    ArrayObject self;
    self.elements.push_back(Value(&self));
    // The outer brackets are the array itself; its element is recognised as already being printed
    // and becomes [...].
    EXPECT_EQ(self.toString(), "[[...]]");
}

TEST(CompositeText, DeepNestingUsesNoNativeRecursion) {
    std::vector<std::unique_ptr<ArrayObject>> chain;
    chain.push_back(std::make_unique<ArrayObject>());
    // Each new array points at the one before it, while the flat vector owns them all, so
    // destroying the chain does not recurse either.
    for (int i = 0; i < 200000; ++i) chain.push_back(std::make_unique<ArrayObject>(std::vector<Value>{Value(chain.back().get())}));
    std::string text = chain.back()->toString();
    // The innermost array prints as [] and each of the 200000 around it adds two brackets: 2 *
    // 200001 = 400002 characters.
    EXPECT_EQ(text.size(), 2u * 200001u);
}
