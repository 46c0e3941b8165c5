// A program that does nothing: the build gives copies of it chosen file versions for tst_version.
int main()
{
    return 0;
}
