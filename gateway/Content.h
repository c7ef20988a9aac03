// What operators edit: the ad-network ids, the promotions and their pictures, read from one folder.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace nubo::gateway {

struct Picture {
    std::string bytes;
    std::string contentType;
};

// A loaded folder, never changed after loading (a reload makes a new one):
//   ads.json         an array of objects of ad-network ids (the 13 keys the game reads, all text)
//   promotions.json  an array of {"img", "link_qc", "des"}; the reply adds each "md5", computed
//                    from the hd/ picture
//   hd/, sd/         the pictures; only plain file names directly in these folders are served, and
//                    only regular files with one link: the folders themselves must be real folders
//                    (not symbolic links), and neither a symbolic nor a hard link in them is served,
//                    so no request reaches a file outside the folder
// Loading never throws: a folder that does not load gives nullptr and says why in `error`, whatever
// its JSON holds (wrong types, nesting too deep for the reader, anything).
class Content {
public:
    using Folders = std::map<std::string, std::map<std::string, Picture>>;  // folder -> name -> picture

    static std::shared_ptr<const Content> load(const std::string& dir, std::string& error);
    // The same from the two JSON texts and pictures already read: what `load` does past the files.
    static std::shared_ptr<const Content> fromTexts(const std::string& adsJson, const std::string& promotionsJson,
                                                    Folders pictures, std::string& error);

    const std::string& adsReply() const { return adsReply_; }
    const std::string& promotionsReply() const { return promotionsReply_; }
    // The picture `name` of folder "hd" or "sd", or nullptr.
    const Picture* picture(const std::string& folder, const std::string& name) const;
    // True for a name that could be a picture: letters, digits, '.', '_' and '-', not starting with '.'.
    static bool plainName(const std::string& name);

private:
    std::string adsReply_;
    std::string promotionsReply_;
    static bool buildAds(const std::string& text, std::string& reply, std::string& error);
    bool buildPromotions(const std::string& text, std::string& error);

    Folders pictures_;
};

}  // namespace nubo::gateway
