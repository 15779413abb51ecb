# After the presets package is installed (as root, or as the user in an install without rights
# below a folder of their own): gives the user the install is for Tavro's factory presets, by
# running the package's install-presets.sh as that user. Nothing in the home
# is touched by root, so a link the user has put there leads nowhere the user could not write
# anyway. Arguments: user, package name, home; QD_INSTALL_FOLDER is where the package went.
set -u
user=$1
package=$2
home=$3
from="${QD_INSTALL_FOLDER:?}/$package"
later="bash \"$from/install-presets.sh\""
say() { printf '%s: %s\n' "$package" "$*" >&2; }

if ! uid=$(id -u -- "$user" 2>/dev/null) || ! gid=$(id -g -- "$user" 2>/dev/null); then
  say "there is no user \"$user\", so nobody was given the presets; each user gets them with $later"
  exit 0
fi
if [ "$uid" -eq 0 ]; then
  # Root's own presets, in root's own home only: one that another user owns or may write is theirs.
  owner_mode=$(stat -L -c '%u %a' -- "$home" 2>/dev/null) || owner_mode=
  owner=${owner_mode% *}
  mode=${owner_mode#* }
  if [ -z "$owner_mode" ] || [ "$owner" != 0 ] || [ $((0$mode & 022)) -ne 0 ]; then
    say "the home folder \"$home\" is not root's own, so root was not given the presets; each user gets them with $later"
    exit 0
  fi
fi
# Root becomes that user; a copy started without rights (an install below a folder of the
# user's own) already is them.
as_user=
if [ "$uid" -ne "$(id -u)" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    say "without administrator rights nobody but $(id -un) can be given the presets; $user gets them with $later"
    exit 0
  fi
  if ! command -v setpriv >/dev/null; then
    say "setpriv (util-linux) is missing, so $user was not given the presets; each user gets them with $later"
    exit 0
  fi
  as_user="setpriv --reuid=$uid --regid=$gid --init-groups --"
fi
# Out of the script's private folder, which is root's and the user may not enter.
cd /
exec $as_user env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin LANG=C \
  bash "$from/install-presets.sh" --from "$from"
