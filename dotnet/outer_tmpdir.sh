# Sourced before a Wine program starts from a .NET step: the temporary folder
# the caller had before dotnet/env.sh (none: unset), so that Wine finds the
# prefix's running server (see env.sh).
if [ "${TAV_OUTER_TMPDIR+set}" = set ]; then
  if [ -n "$TAV_OUTER_TMPDIR" ]; then export TMPDIR=$TAV_OUTER_TMPDIR; else unset TMPDIR; fi
fi
