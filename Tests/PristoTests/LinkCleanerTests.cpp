/*
 * Checks that LinkCleaner strips tracking parameters, unwraps redirects and shortens shop links,
 * and that UrlComponents can take a link apart and rebuild it unchanged. Rows pair a copied link
 * with the cleaned link and the notes in the order the steps ran, or with nothing when the text is
 * to stay as it is. Separate tests cover the length limit, the table sizes and the lower-case
 * spelling that parameter names must have.
 */
#include "PristoTestSupport.h"

using namespace Qt::StringLiterals;

namespace {

struct LinkCase
{
    const char *name;
    QString copied;
    // Empty both for a link that is already clean and for text that is refused, such as a sentence
    // containing a link, another scheme or a link without a host.
    std::optional<LinkCleaner::Result> expected;
};

class LinkCleanerClean : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(LinkCleanerClean, Cleans)
{
    EXPECT_EQ(LinkCleaner{}.clean(GetParam().copied), GetParam().expected);
}

// Serves the rows where removing parameters is the only step and so leaves one note. Rows with a
// redirect or a shop link build their result directly, because their notes differ.
LinkCleaner::Result removed(const QString &text, const QString &sentence)
{
    return {text, {sentence}};
}

// The wording is compared exactly. The number counts removed items: gclid and UTM_Campaign in one
// query give 2.
const QString one = u"Removed 1 tracking parameter"_s;
const QString two = u"Removed 2 tracking parameters"_s;

INSTANTIATE_TEST_SUITE_P(
    Links, LinkCleanerClean,
    ::testing::Values(
        LinkCase{"utm_parameters_take_the_query_with_them",
                 u"https://example.com/post?utm_source=news&utm_medium=mail"_s,
                 removed(u"https://example.com/post"_s, two)},
        LinkCase{"trimmed_first", u"  https://example.com/?fbclid=abc\n"_s, removed(u"https://example.com/"_s, one)},
        LinkCase{"other_items_keep_order_and_encoding",
                 u"https://example.com/s?q=caf%C3%A9&gclid=x&page=2&UTM_Campaign=y#top"_s,
                 removed(u"https://example.com/s?q=caf%C3%A9&page=2#top"_s, two)},
        LinkCase{"scheme_in_capitals", u"HTTPS://Example.com/a?msclkid=1"_s, removed(u"HTTPS://Example.com/a"_s, one)},
        LinkCase{"site_parameter_on_its_site", u"https://open.spotify.com/track/1?si=abc"_s,
                 removed(u"https://open.spotify.com/track/1"_s, one)},
        LinkCase{"site_parameter_elsewhere_stays", u"https://example.com/track/1?si=abc"_s, std::nullopt},
        LinkCase{"short_video_link", u"https://youtu.be/dQw4w9WgXcQ?si=x&t=42"_s,
                 removed(u"https://youtu.be/dQw4w9WgXcQ?t=42"_s, one)},
        LinkCase{"search_redirect", u"https://www.google.com/url?sa=t&q=https://example.com/a%3Fb%3D1&ust=1"_s,
                 LinkCleaner::Result{u"https://example.com/a?b=1"_s, {u"Unwrapped a Google redirect"_s}}},
        LinkCase{"search_redirect_second_rule",
                 u"https://www.google.co.uk/url?q=plain+words&url=https%3A%2F%2Fexample.org%2F%3Futm_source%3Dg"_s,
                 LinkCleaner::Result{u"https://example.org/"_s, {u"Unwrapped a Google redirect"_s, one}}},
        LinkCase{"search_host_on_another_path", u"https://www.google.com/search?q=https://example.com"_s, std::nullopt},
        LinkCase{"mail_protection_around_a_search_redirect",
                 u"https://eur01.safelinks.protection.outlook.com/?url=https%3A%2F%2Fwww.google.com%2Furl%3Fq%3Dhttps%253A%252F%252Fexample.com%252F&data=1"_s,
                 LinkCleaner::Result{u"https://example.com/"_s,
                                     {u"Unwrapped a Safe Links redirect"_s, u"Unwrapped a Google redirect"_s}}},
        LinkCase{"social_outbound_link", u"https://l.facebook.com/l.php?u=https%3A%2F%2Fexample.com%2Fnews&h=AT0"_s,
                 LinkCleaner::Result{u"https://example.com/news"_s, {u"Unwrapped a Facebook redirect"_s}}},
        LinkCase{"professional_redirect",
                 u"https://www.linkedin.com/redir/redirect?url=https%3A%2F%2Fexample.com%2F%3Ftrk%3Dx&urlhash=1"_s,
                 LinkCleaner::Result{u"https://example.com/?trk=x"_s, {u"Unwrapped a LinkedIn redirect"_s}}},
        LinkCase{"redirect_to_no_web_link_stays_wrapped", u"https://l.facebook.com/l.php?u=mailto%3Aa%40b.c"_s,
                 std::nullopt},
        LinkCase{"shop_product_link",
                 u"https://www.amazon.de/Some-Title-Here/dp/B0ABCDEF12/ref=sr_1_1?crid=2&keywords=x"_s,
                 LinkCleaner::Result{u"https://www.amazon.de/dp/B0ABCDEF12"_s, {u"Shortened an Amazon link"_s}}},
        LinkCase{"shop_smile_subdomain", u"http://smile.amazon.com/gp/product/0306406152?tag=x"_s,
                 LinkCleaner::Result{u"https://www.amazon.com/dp/0306406152"_s, {u"Shortened an Amazon link"_s}}},
        LinkCase{"shop_identifier_of_nine", u"https://www.amazon.com/dp/B0ABCDEF1?tag=x"_s, std::nullopt},
        LinkCase{"shop_rejected_candidate_goes_on", u"https://amazon.com/dp/short/dp/B0ABCDEF12"_s,
                 LinkCleaner::Result{u"https://amazon.com/dp/B0ABCDEF12"_s, {u"Shortened an Amazon link"_s}}},
        LinkCase{"already_clean", u"https://example.com/page?id=3"_s, std::nullopt},
        LinkCase{"sentence_with_a_link", u"see https://example.com/?utm_source=x"_s, std::nullopt},
        LinkCase{"other_scheme", u"ftp://example.com/?utm_source=x"_s, std::nullopt},
        LinkCase{"no_host", u"https:///path?utm_source=x"_s, std::nullopt},
        LinkCase{"character_with_no_place_in_a_link", u"https://example.com/a|b?utm_source=x"_s, std::nullopt}),
    RowName());

TEST(LinkCleanerTest, RefusesLinksOverFourThousandCharacters)
{
    // The base is 36 characters, so 3964 letters bring the link to exactly 4000. At 4001 it is
    // refused although removing utm_source=x& would leave just 3988, so the limit applies to the
    // link as copied.
    const QString base = u"https://example.com/?utm_source=x&p="_s;
    const QString fits = base + QString(4000 - base.size(), u'a');
    EXPECT_TRUE(LinkCleaner{}.clean(fits).has_value());
    EXPECT_FALSE(LinkCleaner{}.clean(fits + u'a').has_value());
}

TEST(LinkCleanerTest, TablesHoldTheirEntries)
{
    EXPECT_EQ(LinkCleaner::trackingParameters().size(), 32);
    // UTM_Campaign in a link is matched without regard to case, so a table entry with a capital
    // could break that lookup.
    for (const QString &name : LinkCleaner::trackingParameters())
        EXPECT_EQ(name, name.toLower());
    EXPECT_EQ(LinkCleaner::siteParameters().size(), 7u);
}

// The text must come back character for character, including the case of the host, an encoded
// slash, the empty item in && and a question mark with nothing after it. Normalizing any of these
// would alter parts of a link that nobody asked to change.
TEST(UrlComponentsTest, GivesBackWhatItParsed)
{
    for (const QString &link : {u"https://user:pw@Example.COM:8080/a%2Fb/c?x=1&&y#frag"_s, u"http://[::1]:80/"_s,
                                u"https://example.com"_s, u"https://example.com/?"_s}) {
        const auto parsed = UrlComponents::parse(link);
        // Has to be an ASSERT, since the next line dereferences the optional. A failure ends the
        // whole test, so the message names the link that did not parse.
        ASSERT_TRUE(parsed.has_value()) << link.toStdString();
        EXPECT_EQ(parsed->toString(), link);
    }
    // A port with a letter, a space in the host and a percent sign without two hex digits each
    // make the whole parse fail.
    EXPECT_FALSE(UrlComponents::parse(u"https://example.com:80a/"_s));
    EXPECT_FALSE(UrlComponents::parse(u"https://exa mple.com/"_s));
    EXPECT_FALSE(UrlComponents::parse(u"https://example.com/%zz"_s));
    EXPECT_EQ(UrlComponents::percentDecoded(u"a%20b%C3%A9"_s), u"a b\u00E9"_s);
    // C3 opens a two-byte UTF-8 sequence, and with A9 it gives the é above. Alone it is
    // incomplete, and the result is empty instead of holding a replacement character.
    EXPECT_EQ(UrlComponents::percentDecoded(u"%C3"_s), std::nullopt);
}

} // namespace
