#include "AttributeFilter.h"

#include "FindData.h"

bool MatchAttributes(quint32 Attributes, TFileTypes Types)
{
    if (Types.contains(ftAll))
        return true;

    // Only these five bits are filtered; the directory bit and every other
    // bit of the word never keep an entry out.
    struct Rule
    {
        quint32 bit;
        TFileType member;
    };
    static constexpr Rule rules[] = {
        {platform::FileAttributeReadOnly, ftReadonly},
        {platform::FileAttributeHidden, ftHidden},
        {platform::FileAttributeSystem, ftSystem},
        {platform::FileAttributeArchive, ftArchive},
        {platform::FileAttributeTemporary, ftTemporary},
    };
    for (const Rule &rule : rules) {
        if ((Attributes & rule.bit) && !Types.contains(rule.member))
            return false;
    }
    return true;
}
