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
//   hd/, sd/         the pictures; only plain file names directly in these folders are served
class Content {
public:
    static std::shared_ptr<const Content> load(const std::string& dir, std::string& error);

    const std::string& adsReply() const { return adsReply_; }
    const std::string& promotionsReply() const { return promotionsReply_; }
    // The picture `name` of folder "hd" or "sd", or nullptr.
    const Picture* picture(const std::string& folder, const std::string& name) const;
    // True for a name that could be a picture: letters, digits, '.', '_' and '-', not starting with '.'.
    static bool plainName(const std::string& name);

private:
    std::string adsReply_;
    std::string promotionsReply_;
    std::map<std::string, std::map<std::string, Picture>> pictures_;  // folder -> name -> picture
};

}  // namespace nubo::gateway
