# Sourced by the .NET steps: every cache the SDK and NuGet write goes under
# one folder of the build ($1, or $TAV_DOTNET_HOME when it is set), nothing
# under the home folder.
tav_dotnet_home=${TAV_DOTNET_HOME:-$1}
mkdir -p "$tav_dotnet_home"
tav_dotnet_home=$(cd "$tav_dotnet_home" && pwd)
export DOTNET_CLI_HOME=$tav_dotnet_home/home
export NUGET_PACKAGES=$tav_dotnet_home/packages
export NUGET_HTTP_CACHE_PATH=$tav_dotnet_home/http-cache
export NUGET_PLUGINS_CACHE_PATH=$tav_dotnet_home/plugins-cache
export NUGET_SCRATCH=$tav_dotnet_home/scratch
# NuGet's lock files go to the temporary folder, its migration marker to the
# user's data folder: both here too. Wine, though, finds a prefix's running
# server through the temporary folder: a Wine program started with this one
# would start a second server on the same prefix, which has none of what the
# first has not saved yet (a registration just made), and both then write the
# prefix's registry. A step that starts Wine sources dotnet/outer_tmpdir.sh
# first, which puts the caller's temporary folder back.
export TAV_OUTER_TMPDIR=${TAV_OUTER_TMPDIR-${TMPDIR-}}
export TMPDIR=$tav_dotnet_home/tmp
export XDG_DATA_HOME=$tav_dotnet_home/share
mkdir -p "$TMPDIR" "$XDG_DATA_HOME"
export DOTNET_NOLOGO=1
export DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1
export DOTNET_CLI_TELEMETRY_OPTOUT=1
export DOTNET_CLI_WORKLOAD_UPDATE_NOTIFY_DISABLE=1
export DOTNET_GENERATE_ASPNET_CERTIFICATE=false
# No build server outliving the step (and holding the build folder).
export DOTNET_CLI_USE_MSBUILD_SERVER=0
export MSBUILDDISABLENODEREUSE=1
export UseSharedCompilation=false
# The stand-in WinForms targeting pack lives here (make_targeting_pack.sh).
export TAV_PACKS_ROOT=$tav_dotnet_home/packs
